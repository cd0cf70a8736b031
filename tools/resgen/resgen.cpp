// Draws the installer's two pictures, the logo (bitmap 2) and the program's icon (pointer 1),
// and writes them as byte arrays of a C++ source file, so that the pictures are rebuilt from
// this code and nothing binary is kept in the sources.
//
// Usage: resgen OUTPUT.cpp
//
// Both pictures use the host's version-1 formats (described in arvos/window/bitmap.h): every
// number little-endian, palettes as blue, green, red triples, rows bottom first and padded to
// multiples of 4 bytes, the leftmost pixel in the highest bits of its byte.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Colours and drawing

enum Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kBrightBlue,
  kBrightGreen,
  kBrightCyan,
  kBrightRed,
  kBrightMagenta,
  kYellow,
  kWhite,
};

struct Rgb {
  std::uint8_t red, green, blue;
};

// The 16 standard display colours, in palette order.
constexpr Rgb kStandardColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};
constexpr Rgb kTwoColours[2] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}};

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive; y grows downwards
};

// Palette indexes, top row first.
struct Canvas {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;

  Canvas(int w, int h, std::uint8_t background) : width(w), height(h), pixels(std::size_t(w) * h, background) {}

  std::uint8_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }

  // Paints the part of `r` that lies on the canvas.
  void Fill(Rect r, std::uint8_t colour) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) pixels[std::size_t(y) * width + x] = colour;
    }
  }

  // A one-pixel outline along the inside of `r`.
  void Frame(Rect r, std::uint8_t colour) {
    Fill({r.left, r.top, r.right, r.top + 1}, colour);
    Fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    Fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    Fill({r.right - 1, r.top, r.right, r.bottom}, colour);
  }
};

// ---------------------------------------------------------------------------------------------
// A block font of 5 x 7 cells, just the characters the logo writes

struct Glyph {
  char character;
  const char* rows[7];
};

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

constexpr Glyph kFont[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
};

// The glyph of `c`, or null for a character the font lacks (drawn as a blank).
const Glyph* FindGlyph(char c) {
  for (const Glyph& glyph : kFont) {
    if (glyph.character == c) return &glyph;
  }
  return nullptr;
}

// The width of `text` drawn at `scale`, with one blank cell between characters.
int TextWidth(std::string_view text, int scale) {
  return text.empty() ? 0 : (static_cast<int>(text.size()) * (kGlyphWidth + 1) - 1) * scale;
}

// Draws `text` with its top left corner at (x, y), each cell of the font a square of `scale`.
void DrawText(Canvas& canvas, int x, int y, int scale, std::uint8_t colour, std::string_view text) {
  for (char c : text) {
    if (const Glyph* glyph = FindGlyph(c)) {
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
          if (glyph->rows[row][column] != '#') continue;
          canvas.Fill({x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale}, colour);
        }
      }
    }
    x += (kGlyphWidth + 1) * scale;
  }
}

// ---------------------------------------------------------------------------------------------
// The logo: the product's name above a month page of a wall calendar

constexpr int kLogoWidth = 313;
constexpr int kLogoHeight = 219;

struct LogoLayout {
  int titleScale = 6, titleTop = 12;
  int columns = 7, rows = 5, cellWidth = 30, cellHeight = 22;
  int pageTop = 70, bandHeight = 20;
  int firstWeekday = 3, days = 31;  // the month begins in the fourth column
};

struct DayMark {
  int day;
  std::uint8_t colour;
  bool wholeCell;  // false: a bar along the bottom of the cell, an event of that day
};

constexpr DayMark kDayMarks[] = {
    {14, kYellow, true}, {9, kBrightGreen, false}, {22, kBrightBlue, false}, {27, kBrightMagenta, false}};

// The cell of `day` (1 based) inside the grid's lines.
Rect DayCell(const LogoLayout& layout, int left, int gridTop, int day) {
  const int index = layout.firstWeekday + day - 1;
  const int x = left + (index % layout.columns) * layout.cellWidth;
  const int y = gridTop + (index / layout.columns) * layout.cellHeight;
  return {x + 1, y + 1, x + layout.cellWidth, y + layout.cellHeight};
}

void DrawTitle(Canvas& canvas, const LogoLayout& layout) {
  const int x = (kLogoWidth - TextWidth("OVANI", layout.titleScale)) / 2;
  DrawText(canvas, x + 3, layout.titleTop + 3, layout.titleScale, kDarkGrey, "OVANI");
  DrawText(canvas, x, layout.titleTop, layout.titleScale, kBlue, "OVANI");
}

void DrawMonthPage(Canvas& canvas, const LogoLayout& layout) {
  const int width = layout.columns * layout.cellWidth + 1;
  const int left = (kLogoWidth - width) / 2;
  const int gridTop = layout.pageTop + layout.bandHeight;
  const int bottom = gridTop + layout.rows * layout.cellHeight + 1;

  canvas.Fill({left + 4, layout.pageTop + 4, left + width + 4, bottom + 4}, kDarkGrey);
  canvas.Fill({left, layout.pageTop, left + width, bottom}, kWhite);
  canvas.Fill({left, layout.pageTop, left + width, gridTop}, kBrightRed);
  for (int ring : {left + 2 * layout.cellWidth, left + 5 * layout.cellWidth}) {
    canvas.Fill({ring - 3, layout.pageTop - 8, ring + 3, layout.pageTop + 6}, kBlack);
    canvas.Fill({ring - 1, layout.pageTop - 6, ring + 1, layout.pageTop + 4}, kDarkGrey);
  }
  const char* weekdays = "SMTWTFS";
  for (int column = 0; column < layout.columns; ++column) {
    const int x = left + column * layout.cellWidth + (layout.cellWidth - TextWidth("S", 2)) / 2;
    DrawText(canvas, x, layout.pageTop + 3, 2, kWhite, std::string_view(weekdays + column, 1));
  }
  for (int row = 0; row <= layout.rows; ++row) {
    const int y = gridTop + row * layout.cellHeight;
    canvas.Fill({left, y, left + width, y + 1}, kDarkGrey);
  }
  for (int column = 0; column <= layout.columns; ++column) {
    const int x = left + column * layout.cellWidth;
    canvas.Fill({x, gridTop, x + 1, bottom}, kDarkGrey);
  }
  for (const DayMark& mark : kDayMarks) {
    Rect cell = DayCell(layout, left, gridTop, mark.day);
    if (!mark.wholeCell) cell.top = cell.bottom - 5;
    canvas.Fill(cell, mark.colour);
  }
  for (int day = 1; day <= layout.days; ++day) {
    const Rect cell = DayCell(layout, left, gridTop, day);
    const int column = (layout.firstWeekday + day - 1) % layout.columns;
    const bool weekend = column == 0 || column == layout.columns - 1;
    DrawText(canvas, cell.left + 2, cell.top + 2, 1, weekend ? kBrightRed : kBlack, std::to_string(day));
  }
}

Canvas DrawLogo() {
  Canvas canvas(kLogoWidth, kLogoHeight, kBlue);
  canvas.Fill({3, 3, kLogoWidth - 3, kLogoHeight - 3}, kLightGrey);
  const LogoLayout layout;
  DrawTitle(canvas, layout);
  DrawMonthPage(canvas, layout);
  return canvas;
}

// ---------------------------------------------------------------------------------------------
// The icon: a small calendar page, drawn at each size

struct IconFormat {
  int size;
  int bits;  // 4: 16 colours, 1: black and white
  std::uint16_t displayWidth, displayHeight;
};

constexpr IconFormat kIcons[] = {
    {32, 4, 0, 0}, {32, 1, 0, 0}, {16, 1, 0, 0}, {40, 4, 1024, 768}, {20, 1, 1024, 768},
};

struct IconImages {
  Canvas mask;    // double height: the AND mask (1: the screen shows through) above the XOR mask (all 0)
  Canvas colour;  // black wherever the AND mask lets the screen through
};

// Paints each shape into the colour image and makes it opaque in the mask, so that the two
// can never disagree about the outline.
struct IconPainter {
  IconImages images;

  explicit IconPainter(int n) : images{Canvas(n, 2 * n, 0), Canvas(n, n, kBlack)} { images.mask.Fill({0, 0, n, n}, 1); }
  void Fill(Rect r, std::uint8_t colour) {
    images.colour.Fill(r, colour);
    images.mask.Fill({r.left, std::max(r.top, 0), r.right, std::min(r.bottom, images.colour.height)}, 0);
  }
};

// The brighter of black and white for a standard colour, for the two-colour images.
std::uint8_t NearestOfTwo(std::uint8_t colour) {
  const Rgb& rgb = kStandardColours[colour];
  return rgb.red + rgb.green + rgb.blue > 3 * 0x80 ? 1 : 0;
}

// A page with a red band along its top, a grid of days below and two rings over its edge.
IconImages DrawIcon(const IconFormat& format) {
  const int n = format.size;
  const int margin = std::max(1, n / 16);
  const Rect page{margin, 3 * margin, n - margin, n - margin};
  const int bandBottom = page.top + n / 4;
  const int step = std::max(4, n / 8);
  IconPainter paint(n);
  paint.Fill(page, kWhite);
  paint.Fill({page.left, page.top, page.right, bandBottom}, kBrightRed);
  for (int y = bandBottom + step; y < page.bottom - 1; y += step)
    paint.Fill({page.left, y, page.right, y + 1}, kDarkGrey);
  for (int x = page.left + step; x < page.right - 1; x += step)
    paint.Fill({x, bandBottom, x + 1, page.bottom}, kDarkGrey);
  paint.images.colour.Frame(page, kBlack);
  for (int ring : {n / 3, n - 1 - n / 3}) paint.Fill({ring, 0, ring + margin, page.top + 2 * margin}, kBlack);
  if (format.bits == 1) {
    for (std::uint8_t& pixel : paint.images.colour.pixels) pixel = NearestOfTwo(pixel);
  }
  return paint.images;
}

// ---------------------------------------------------------------------------------------------
// Encoding

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 12;
constexpr std::uint32_t kImageHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint32_t kArrayHeaderSize = 14;

class Writer {
 public:
  void Type(const char (&code)[3]) {
    bytes_.push_back(static_cast<std::uint8_t>(code[0]));
    bytes_.push_back(static_cast<std::uint8_t>(code[1]));
  }
  void U16(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

std::uint32_t PaletteCount(int bits) { return 1u << bits; }
std::uint32_t Stride(int width, int bits) { return (static_cast<std::uint32_t>(width * bits) + 31) / 32 * 4; }
std::uint32_t PixelBytes(const Canvas& canvas, int bits) { return Stride(canvas.width, bits) * canvas.height; }
std::uint32_t HeadersSize(int bits) { return kImageHeadersSize + 3 * PaletteCount(bits); }

struct ImageInfo {
  const char (&type)[3];
  int hotspotX, hotspotY;
  std::uint32_t pixelOffset;
  const Canvas& canvas;
  int bits;
};

// File header, information header and palette; the 16 standard colours for 4 bits, black and
// white for 1 bit.
void WriteImageHeaders(Writer& out, const ImageInfo& image) {
  out.Type(image.type);
  out.U32(kImageHeadersSize);
  out.U16(static_cast<std::uint32_t>(image.hotspotX));
  out.U16(static_cast<std::uint32_t>(image.hotspotY));
  out.U32(image.pixelOffset);
  out.U32(kInfoHeaderSize);
  out.U16(static_cast<std::uint32_t>(image.canvas.width));
  out.U16(static_cast<std::uint32_t>(image.canvas.height));
  out.U16(1);
  out.U16(static_cast<std::uint32_t>(image.bits));
  const Rgb* palette = image.bits == 4 ? kStandardColours : kTwoColours;
  for (std::uint32_t i = 0; i < PaletteCount(image.bits); ++i) {
    out.Byte(palette[i].blue);
    out.Byte(palette[i].green);
    out.Byte(palette[i].red);
  }
}

void WritePixels(Writer& out, const Canvas& canvas, int bits) {
  const std::uint32_t stride = Stride(canvas.width, bits);
  for (int y = canvas.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < canvas.width; ++x) {
      const int bit = x * bits;
      row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | canvas.At(x, y) << (8 - bits - bit % 8));
    }
    for (std::uint8_t byte : row) out.Byte(byte);
  }
}

std::vector<std::uint8_t> EncodeLogo(const Canvas& logo) {
  constexpr int kBits = 4;
  Writer out;
  WriteImageHeaders(out, {"BM", 0, 0, HeadersSize(kBits), logo, kBits});
  WritePixels(out, logo, kBits);
  return out.Bytes();
}

// All headers first, element after element, each naming the next; then the pixel data of
// every image in the same order, mask before colour.
std::vector<std::uint8_t> EncodeIcon(const std::vector<IconImages>& icons) {
  std::vector<std::uint32_t> elementOffsets;
  std::uint32_t offset = 0;
  for (const IconFormat& format : kIcons) {
    elementOffsets.push_back(offset);
    offset += kArrayHeaderSize + HeadersSize(1) + HeadersSize(format.bits);
  }
  Writer out;
  std::uint32_t pixelOffset = offset;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const IconFormat& format = kIcons[i];
    const int centre = format.size / 2;
    out.Type("BA");
    out.U32(kArrayHeaderSize);
    out.U32(i + 1 < icons.size() ? elementOffsets[i + 1] : 0);
    out.U16(format.displayWidth);
    out.U16(format.displayHeight);
    WriteImageHeaders(out, {"CI", centre, centre, pixelOffset, icons[i].mask, 1});
    pixelOffset += PixelBytes(icons[i].mask, 1);
    WriteImageHeaders(out, {"CI", centre, centre, pixelOffset, icons[i].colour, format.bits});
    pixelOffset += PixelBytes(icons[i].colour, format.bits);
  }
  for (std::size_t i = 0; i < icons.size(); ++i) {
    WritePixels(out, icons[i].mask, 1);
    WritePixels(out, icons[i].colour, kIcons[i].bits);
  }
  return out.Bytes();
}

// ---------------------------------------------------------------------------------------------
// Output

void WriteArray(std::ostream& out, const char* name, const std::vector<std::uint8_t>& bytes) {
  out << "\nconst std::uint8_t " << name << "[] = {\n";
  char hex[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
    out << (i % 16 == 0 ? "    " : " ") << hex << (i % 16 == 15 || i + 1 == bytes.size() ? "\n" : "");
  }
  out << "};\n";
}

// False, with a message, when a picture does not have the size the program documents.
bool CheckSize(const char* name, const std::vector<std::uint8_t>& bytes, std::size_t expected) {
  if (bytes.size() == expected) return true;
  std::cerr << "resgen: " << name << " has " << bytes.size() << " bytes, not " << expected << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: resgen OUTPUT.cpp\n";
    return 2;
  }
  const std::vector<std::uint8_t> logo = EncodeLogo(DrawLogo());
  std::vector<IconImages> icons;
  for (const IconFormat& format : kIcons) icons.push_back(DrawIcon(format));
  const std::vector<std::uint8_t> icon = EncodeIcon(icons);
  if (!CheckSize("the logo", logo, 35114) || !CheckSize("the icon", icon, 3498)) return 1;

  // Written beside the target and renamed, so that a failed run leaves no half file behind.
  const std::string path = argv[1];
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "// Made by tools/resgen/resgen.cpp at build time: change the drawing there, not here.\n"
           "#include \"installer/resources/resources.h\"\n";
    WriteArray(out, "LogoBitmap", logo);
    WriteArray(out, "ProgramPointer", icon);
    if (!out.flush()) {
      std::cerr << "resgen: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "resgen: cannot rename " << temporary << " to " << path << "\n";
    return 1;
  }
  return 0;
}
