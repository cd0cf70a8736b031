// Reading the host's version-1 bitmap files and bitmap arrays (icons made of a mask and a
// colour image, one element per display size). Every number in them is little-endian.
//
// A bitmap file: a 14-byte file header (type, header size 26, hotspot x and y, offset of the
// pixel data from the start of the file), a 12-byte information header (size 12, width,
// height, planes 1, bits per pixel), a palette of 2^bits blue, green, red triples, and the rows
// of pixels, bottom row first, each padded to a multiple of 4 bytes, the leftmost pixel in the
// highest bits of its byte.
//
// A bitmap array: a chain of elements, each a 14-byte array header (type "BA", header size 14,
// offset of the next element from the start of the file or 0 for the last, display width and
// height) followed by the headers and palettes of two "CI" images: the mask, 1 bit per pixel at
// double height (its top half the AND mask, its bottom half the XOR mask), then the colour
// image. Pixel data may lie anywhere in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace arvos::window {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A decoded image. Default-constructed (empty) when the bytes could not be read.
struct Bitmap {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::int16_t hotspotX = 0;
  std::int16_t hotspotY = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;  // width * height palette indexes, top row first

  bool empty() const { return pixels.empty(); }
  // The palette index at (x, y), y counted from the top; the caller keeps within the size.
  std::uint8_t At(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }
};

struct BitmapArrayElement {
  std::uint16_t displayWidth = 0;  // 0 x 0: any display
  std::uint16_t displayHeight = 0;
  Bitmap mask;  // 1 bit per pixel, twice the colour image's height
  Bitmap colour;
};

// The image of a bitmap file (type "BM") of 1, 4 or 8 bits per pixel. Empty when the type,
// a header size, the plane count or the depth is not the one above, when width or height is
// 0, or when a header, the palette or the pixel data does not lie wholly inside `file`.
Bitmap ReadBitmap(std::span<const std::uint8_t> file);

// The elements of a bitmap array in chain order. Empty when any element is damaged: a header,
// palette or pixel data outside `file`, a wrong type or header size, a next offset that does
// not lie beyond its element (so a chain can never loop), a mask that is not 1 bit per pixel,
// or a mask whose size is not the colour image's at double height.
std::vector<BitmapArrayElement> ReadBitmapArray(std::span<const std::uint8_t> file);

}  // namespace arvos::window
