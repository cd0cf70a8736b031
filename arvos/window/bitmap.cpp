#include "arvos/window/bitmap.h"

#include <optional>
#include <utility>

namespace arvos::window {
namespace {

using Bytes = std::span<const std::uint8_t>;
using TypeCode = char[3];

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 12;
constexpr std::size_t kImageHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr std::size_t kArrayHeaderSize = 14;
constexpr std::size_t kPaletteEntrySize = 3;

constexpr TypeCode kBitmapType = "BM";
constexpr TypeCode kArrayType = "BA";
constexpr TypeCode kIconImageType = "CI";

// True when `count` bytes from `offset` lie inside `bytes`. Written so that no sum can wrap,
// whatever a damaged header claims.
bool Inside(Bytes bytes, std::uint64_t offset, std::uint64_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

// Little-endian numbers at `at`; the caller has checked that they lie inside.
std::uint16_t U16(Bytes bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }
std::uint32_t U32(Bytes bytes, std::size_t at) {
  return U16(bytes, at) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}

// Whether the two type bytes at `at` (inside `bytes`) are `type`.
bool HasType(Bytes bytes, std::size_t at, const TypeCode& type) {
  return bytes[at] == static_cast<std::uint8_t>(type[0]) && bytes[at + 1] == static_cast<std::uint8_t>(type[1]);
}

struct ImageHeader {
  std::int16_t hotspotX;
  std::int16_t hotspotY;
  std::uint32_t pixelOffset;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t bits;

  std::size_t PaletteCount() const { return std::size_t{1} << bits; }
  std::uint64_t Stride() const { return (std::uint64_t{width} * bits + 31) / 32 * 4; }
};

// The file and information headers at `at`, of type `type`. Nothing when they do not fit, are
// not version 1, or describe an empty image or a depth other than 1, 4 or 8.
std::optional<ImageHeader> ReadImageHeader(Bytes bytes, std::size_t at, const TypeCode& type) {
  if (!Inside(bytes, at, kImageHeadersSize) || !HasType(bytes, at, type)) return std::nullopt;
  const std::size_t info = at + kFileHeaderSize;
  if (U32(bytes, at + 2) != kImageHeadersSize || U32(bytes, info) != kInfoHeaderSize || U16(bytes, info + 8) != 1) {
    return std::nullopt;
  }
  ImageHeader header{static_cast<std::int16_t>(U16(bytes, at + 6)),
                     static_cast<std::int16_t>(U16(bytes, at + 8)),
                     U32(bytes, at + 10),
                     U16(bytes, info + 4),
                     U16(bytes, info + 6),
                     U16(bytes, info + 10)};
  const bool depthKnown = header.bits == 1 || header.bits == 4 || header.bits == 8;
  if (header.width == 0 || header.height == 0 || !depthKnown) return std::nullopt;
  return header;
}

// `count` blue, green, red triples at `at`; nothing when they do not all lie inside.
std::optional<std::vector<Rgb>> ReadPalette(Bytes bytes, std::size_t at, std::size_t count) {
  if (!Inside(bytes, at, std::uint64_t{count} * kPaletteEntrySize)) return std::nullopt;
  std::vector<Rgb> palette(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = at + i * kPaletteEntrySize;
    palette[i] = Rgb{bytes[entry + 2], bytes[entry + 1], bytes[entry]};
  }
  return palette;
}

// The palette indexes of the image, top row first; nothing when its rows do not all lie
// inside. The file stores the bottom row first.
std::optional<std::vector<std::uint8_t>> ReadPixels(Bytes bytes, const ImageHeader& header) {
  const std::uint64_t stride = header.Stride();
  if (!Inside(bytes, header.pixelOffset, stride * header.height)) return std::nullopt;
  const unsigned valueMask = (1u << header.bits) - 1;
  std::vector<std::uint8_t> pixels(std::size_t{header.width} * header.height);
  for (std::size_t y = 0; y < header.height; ++y) {
    const std::size_t row = header.pixelOffset + (header.height - 1 - y) * stride;
    for (std::size_t x = 0; x < header.width; ++x) {
      const std::size_t bit = x * header.bits;
      const unsigned shift = 8 - header.bits - static_cast<unsigned>(bit % 8);
      pixels[y * header.width + x] = static_cast<std::uint8_t>((bytes[row + bit / 8] >> shift) & valueMask);
    }
  }
  return pixels;
}

struct Image {
  Bitmap bitmap;
  std::size_t headersEnd;  // where the headers and palette end: the next element's headers may follow
};

// The whole image whose headers start at `at`; nothing when any part of it is damaged.
std::optional<Image> ReadImage(Bytes bytes, std::size_t at, const TypeCode& type) {
  const std::optional<ImageHeader> header = ReadImageHeader(bytes, at, type);
  if (!header) return std::nullopt;
  std::optional<std::vector<Rgb>> palette = ReadPalette(bytes, at + kImageHeadersSize, header->PaletteCount());
  if (!palette) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> pixels = ReadPixels(bytes, *header);
  if (!pixels) return std::nullopt;
  Bitmap bitmap{header->width,    header->height,      header->hotspotX,
                header->hotspotY, std::move(*palette), std::move(*pixels)};
  return Image{std::move(bitmap), at + kImageHeadersSize + header->PaletteCount() * kPaletteEntrySize};
}

struct Element {
  BitmapArrayElement element;
  std::uint32_t next;
};

// The array element whose header starts at `at`; nothing when it or one of its images is
// damaged, or when the mask does not match the colour image.
std::optional<Element> ReadElement(Bytes bytes, std::size_t at) {
  if (!Inside(bytes, at, kArrayHeaderSize) || !HasType(bytes, at, kArrayType)) return std::nullopt;
  if (U32(bytes, at + 2) != kArrayHeaderSize) return std::nullopt;
  std::optional<Image> mask = ReadImage(bytes, at + kArrayHeaderSize, kIconImageType);
  if (!mask) return std::nullopt;
  std::optional<Image> colour = ReadImage(bytes, mask->headersEnd, kIconImageType);
  if (!colour) return std::nullopt;
  const Bitmap& m = mask->bitmap;
  const Bitmap& c = colour->bitmap;
  if (m.palette.size() != 2 || m.width != c.width || std::size_t{m.height} != 2 * std::size_t{c.height}) {
    return std::nullopt;
  }
  BitmapArrayElement element{U16(bytes, at + 10), U16(bytes, at + 12), std::move(mask->bitmap),
                             std::move(colour->bitmap)};
  return Element{std::move(element), U32(bytes, at + 6)};
}

}  // namespace

Bitmap ReadBitmap(std::span<const std::uint8_t> file) {
  std::optional<Image> image = ReadImage(file, 0, kBitmapType);
  return image ? std::move(image->bitmap) : Bitmap{};
}

std::vector<BitmapArrayElement> ReadBitmapArray(std::span<const std::uint8_t> file) {
  std::vector<BitmapArrayElement> elements;
  std::size_t at = 0;
  for (;;) {
    std::optional<Element> element = ReadElement(file, at);
    if (!element) return {};
    elements.push_back(std::move(element->element));
    if (element->next == 0) return elements;
    if (element->next <= at) return {};
    at = element->next;
  }
}

}  // namespace arvos::window
