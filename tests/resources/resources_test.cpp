// The installer's resources where no run shows them: the dialogs' layout and kept styles, the
// texts the installer never shows, every text's form; the logo and the icon header by header
// and through the host's bitmap reader. Then the reader itself: how it decodes rows and bits at each
// depth, and that damaged or truncated files give an empty result.
#include "installer/resources/resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "arvos/window/bitmap.h"
#include "arvos/window/templates.h"
#include "arvos/window/text_layout.h"
#include "installer/common/ids.h"

namespace {

using namespace arvos::window;

using Bytes = std::span<const std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Looking resources up as the window system does: by id in ProgramResources

const DialogTemplate* ProgramDialog(std::uint32_t id) {
  for (std::size_t i = 0; i < ProgramResources.dialogCount; ++i) {
    if (ProgramResources.dialogs[i].id == id) return &ProgramResources.dialogs[i];
  }
  return nullptr;
}

const StringResource* ProgramString(std::uint32_t id) {
  for (std::size_t i = 0; i < ProgramResources.stringCount; ++i) {
    if (ProgramResources.strings[i].id == id) return &ProgramResources.strings[i];
  }
  return nullptr;
}

// The bytes of resource `id` of a binary list; empty when there is none.
Bytes FindBinary(const BinaryResource* list, std::size_t count, std::uint32_t id) {
  for (std::size_t i = 0; i < count; ++i) {
    if (list[i].id == id) return Bytes(list[i].bytes, list[i].size);
  }
  return {};
}

Bytes Logo() { return FindBinary(ProgramResources.bitmaps, ProgramResources.bitmapCount, kLogoBitmapId); }
Bytes Icon() { return FindBinary(ProgramResources.pointers, ProgramResources.pointerCount, kProgramPointerId); }

// ---------------------------------------------------------------------------------------------
// Dialog templates

// What no run shows of the two dialogs' layout, as properties a slip in it would break: every
// control inside its dialog, no two controls on top of each other, no mnemonic given twice in a
// dialog, and every text of the status line inside its two lines.
const std::uint32_t kDialogIds[] = {kInstallerDialogId, kProductInfoDialogId};

struct Box {
  int left, bottom, right, top;  // dialog units, y upwards; right and top just outside
};

Box BoxOf(const ControlTemplate& c) { return {c.x, c.y, c.x + c.cx, c.y + c.cy}; }

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

TEST(DialogTemplateTest, EveryControlLiesInsideItsDialogAndOnNoOther) {
  for (std::uint32_t id : kDialogIds) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const DialogTemplate* dialog = ProgramDialog(id);
    ASSERT_NE(dialog, nullptr);
    ASSERT_GT(dialog->controlCount, 0u);
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const ControlTemplate& c = dialog->controls[i];
      SCOPED_TRACE("control " + std::to_string(c.id));
      EXPECT_GT(c.cx, 0);
      EXPECT_GT(c.cy, 0);
      const Box box = BoxOf(c);
      EXPECT_TRUE(box.left >= 0 && box.bottom >= 0 && box.right <= dialog->cx && box.top <= dialog->cy)
          << c.x << "," << c.y << " " << c.cx << "x" << c.cy << " in " << dialog->cx << "x" << dialog->cy;
      for (std::size_t j = i + 1; j < dialog->controlCount; ++j)
        EXPECT_FALSE(Overlap(box, BoxOf(dialog->controls[j]))) << "overlaps control " << dialog->controls[j].id;
    }
  }
}

TEST(DialogTemplateTest, NoMnemonicIsGivenTwiceInADialog) {
  for (std::uint32_t id : kDialogIds) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const DialogTemplate* dialog = ProgramDialog(id);
    ASSERT_NE(dialog, nullptr);
    std::set<char> seen;
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const std::string text = dialog->controls[i].text ? dialog->controls[i].text : "";
      const std::size_t mark = text.find('~');
      if (mark == std::string::npos) continue;
      ASSERT_LT(mark + 1, text.size()) << "a mark with no character after it: " << text;
      EXPECT_EQ(text.find('~', mark + 1), std::string::npos) << "two marks in " << text;
      const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[mark + 1])));
      EXPECT_TRUE(seen.insert(key).second) << "'" << key << "' again in " << text;
    }
  }
}

// The status line is 186 x 15 dialog units: lines of 186 / 4 characters, two of them. The texts
// with a file's path (the copy and its failures) wrap as the path is long and are left out.
TEST(DialogTemplateTest, EveryStatusTextFitsTheStatusLine) {
  const DialogTemplate* dialog = ProgramDialog(kInstallerDialogId);
  ASSERT_NE(dialog, nullptr);
  const ControlTemplate* status = nullptr;
  for (std::size_t i = 0; i < dialog->controlCount; ++i)
    if (dialog->controls[i].id == kStatusLine) status = &dialog->controls[i];
  ASSERT_NE(status, nullptr);
  const std::size_t columns = static_cast<std::size_t>(status->cx) / 4;
  const std::size_t lines = static_cast<std::size_t>(status->cy + 7) / 8;
  ASSERT_EQ(lines, 2u);
  std::vector<std::string> texts;
  for (std::uint32_t i = 0; i < kProgressTextCount; ++i) {
    const std::uint32_t textId = kFirstProgressText + i;
    // The progress block also holds the folders' titles and the class questions, which are no
    // status texts; they are checked where they are shown.
    if (textId == kTextInstallFolderTitle || textId == kTextPlacesFolderTitle || textId == kTextEventsFolderTitle ||
        textId == kTextAskCalendarClass || textId == kTextAskTimeClass || textId == kTextAskAlarmClass ||
        textId == kTextAskPlaceClass)
      continue;
    texts.push_back(ProgramString(textId)->text);
  }
  for (std::uint32_t textId : {kTextFilesLeft, kTextUninstallIncomplete, kTextUninstalled, kTextInstalled,
                               kTextInstalledWithErrors, kTextInstallFailed})
    texts.push_back(ProgramString(textId)->text);
  // The version line with the longest values its placeholders take: a version, a date, a time.
  std::string version = ProgramString(kTextVersionLine)->text;
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%0", "3.0m"}, {"%1", "Dec 31 2026"}, {"%2", "23:59:59"}})
    if (auto at = version.find(mark); at != std::string::npos) version.replace(at, mark.size(), value);
  texts.push_back(version);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('%'), std::string::npos);
    EXPECT_LE(WrapText(text, columns).size(), lines);
  }
}

TEST(DialogTemplateTest, FramesCodePageAndKeptStyles) {
  constexpr std::uint32_t kFrame = kFrameDialogBorder | kFrameTitleBar | kFrameSystemMenu;
  struct Case {
    std::uint32_t dialog;
    std::uint32_t style;
  };
  // The installer dialog opens hidden: start-up shows it once its texts are filled in.
  const Case cases[] = {
      {kInstallerDialogId, kStyleClipSiblings | kStyleSaveBits},
      {kProductInfoDialogId, kStyleVisible | kStyleAnimate | kStyleClipSiblings | kStyleSaveBits},
  };
  EXPECT_EQ(ProgramResources.dialogCount, std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE("dialog " + std::to_string(c.dialog));
    const DialogTemplate* dialog = ProgramDialog(c.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->frameFlags, kFrame);
    EXPECT_EQ(dialog->style, c.style) << std::hex << "0x" << dialog->style;
    EXPECT_EQ(dialog->codePage, 437);
    EXPECT_EQ(dialog->focusItem, 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// Message texts

// The placeholder digits of `text`, in order of first use; "?" for a "%" followed by neither
// a digit nor a second "%", which expansion would not handle as the text means.
std::string Placeholders(const std::string& text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next >= '0' && next <= '9') {
      if (digits.find(next) == std::string::npos) digits += next;
    } else if (next != '%') {
      digits += '?';
    }
    ++i;
  }
  return digits;
}

// The texts the catalogue holds that the installer never shows: the ones the install worker
// words itself, and the two in the program's own wording, with the placeholders each must hold.
// Every text it shows, the runs show.
TEST(StringTableTest, TextsNoRunShows) {
  struct Case {
    std::uint32_t id;
    const char* text;  // null: the program's own wording, checked by its placeholders
    const char* placeholders;
  };
  const Case cases[] = {
      {kTextInstallFailed, "Installation did not succeed.", ""},
      {kTextInstalled, "Successfully installed.", ""},
      {kTextInstalledWithErrors, "Installed with error(s).", ""},
      {kTextInstalledWithErrorCount, "Installed with %0 error(s).", "0"},
      {kTextProgramException, nullptr, "02"},
      {kTextCopyright, nullptr, ""},
      {kTextLeftEmpty, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("message " + std::to_string(c.id));
    const StringResource* resource = ProgramString(c.id);
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(resource->text, nullptr);
    if (c.text) EXPECT_STREQ(resource->text, c.text);
    else EXPECT_GT(std::strlen(resource->text), 20u);
    EXPECT_EQ(Placeholders(resource->text), c.placeholders);
  }
}

// The catalogue loads every id of its three load tables, so each must be here exactly once, and
// each text must fit its 1024-byte load buffer as plain ASCII with "\r" line breaks only.
TEST(StringTableTest, HoldsEveryCatalogueIdOnceInPlainAscii) {
  std::multiset<std::uint32_t> ids;
  for (std::size_t i = 0; i < ProgramResources.stringCount; ++i) ids.insert(ProgramResources.strings[i].id);
  std::multiset<std::uint32_t> expected;
  for (std::uint32_t i = 0; i < kProgressTextCount; ++i) expected.insert(kFirstProgressText + i);
  for (std::uint32_t i = 0; i < kGeneralTextCount; ++i) expected.insert(kFirstGeneralText + i);
  for (std::uint32_t i = 0; i < kSafeguardTextCount; ++i) expected.insert(kFirstSafeguardText + i);
  for (std::uint32_t i = 0; i < kFixedTextCount; ++i) expected.insert(kFirstFixedText + i);
  EXPECT_EQ(ids, expected);

  for (std::size_t i = 0; i < ProgramResources.stringCount; ++i) {
    const StringResource& resource = ProgramResources.strings[i];
    SCOPED_TRACE("message " + std::to_string(resource.id));
    ASSERT_NE(resource.text, nullptr);
    const std::string text = resource.text;
    EXPECT_LT(text.size(), 1024u);
    // The catalogue breaks paragraphs with carriage returns; the steps' own texts (the uninstall
    // question, the licence notice) are worded with line feeds.
    bool fixed = resource.id >= kFirstFixedText;
    if (!fixed) {
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    for (char c : text) EXPECT_TRUE((c >= ' ' && c <= '~') || c == '\r' || (fixed && c == '\n')) << "byte " << int(c);
    EXPECT_EQ(Placeholders(text).find('?'), std::string::npos);
  }
}

// ---------------------------------------------------------------------------------------------
// The pictures, read header by header

// The 16 standard display colours as RGB.
constexpr std::uint32_t kStandardColours[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
constexpr std::uint32_t kBlackAndWhite[2] = {0x000000, 0xFFFFFF};

std::vector<Rgb> Palette(std::span<const std::uint32_t> colours) {
  std::vector<Rgb> palette;
  for (std::uint32_t c : colours) {
    palette.push_back(Rgb{std::uint8_t(c >> 16), std::uint8_t(c >> 8 & 0xFF), std::uint8_t(c & 0xFF)});
  }
  return palette;
}

std::uint32_t U16(Bytes bytes, std::size_t at) { return bytes[at] | std::uint32_t(bytes[at + 1]) << 8; }
std::uint32_t U32(Bytes bytes, std::size_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }
std::string Type(Bytes bytes, std::size_t at) { return {char(bytes[at]), char(bytes[at + 1])}; }

struct Field {
  const char* name;
  std::size_t offset;  // from the start of its header
  int width;           // 2 or 4 bytes
  std::uint32_t value;
};

void ExpectFields(Bytes bytes, std::size_t at, std::span<const Field> fields) {
  for (const Field& field : fields) {
    ASSERT_LE(at + field.offset + field.width, bytes.size()) << field.name;
    const std::uint32_t value = field.width == 2 ? U16(bytes, at + field.offset) : U32(bytes, at + field.offset);
    EXPECT_EQ(value, field.value) << field.name << " at " << at + field.offset;
  }
}

// A palette stored as blue, green, red triples at `at`.
void ExpectPalette(Bytes bytes, std::size_t at, std::span<const std::uint32_t> colours) {
  ASSERT_LE(at + 3 * colours.size(), bytes.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t stored = bytes[at + 3 * i + 2] << 16 | bytes[at + 3 * i + 1] << 8 | bytes[at + 3 * i];
    EXPECT_EQ(stored, colours[i]) << "palette entry " << i;
  }
}

struct ImageHeaders {
  const char* type;
  std::uint32_t hotspot;  // both coordinates
  std::uint32_t pixelOffset;
  std::uint32_t width, height, bits;
  std::span<const std::uint32_t> palette;
};

// The file header, information header and palette of one image, starting at `at`.
void ExpectImageHeaders(Bytes bytes, std::size_t at, const ImageHeaders& expected) {
  ASSERT_LE(at + 26, bytes.size());
  EXPECT_EQ(Type(bytes, at), expected.type);
  const Field fields[] = {
      {"header size", 2, 4, 26},
      {"hotspot x", 6, 2, expected.hotspot},
      {"hotspot y", 8, 2, expected.hotspot},
      {"pixel offset", 10, 4, expected.pixelOffset},
      {"information size", 14, 4, 12},
      {"width", 18, 2, expected.width},
      {"height", 20, 2, expected.height},
      {"planes", 22, 2, 1},
      {"bits per pixel", 24, 2, expected.bits},
  };
  ExpectFields(bytes, at, fields);
  ExpectPalette(bytes, at + 26, expected.palette);
}

std::uint32_t Stride(std::uint32_t width, std::uint32_t bits) { return (width * bits + 31) / 32 * 4; }

TEST(PictureTest, LogoHeadersAndSize) {
  const Bytes logo = Logo();
  ASSERT_EQ(logo.size(), 35114u);
  EXPECT_EQ(ProgramResources.bitmapCount, 1u);
  ExpectImageHeaders(logo, 0, {"BM", 0, 74, 313, 219, 4, kStandardColours});
  EXPECT_EQ(Stride(313, 4), 160u);
  EXPECT_EQ(74u + 219u * 160u, logo.size());
}

// One element of the icon: where its array header is, what it names, and where the pixel
// data of its two images begin.
struct ExpectedIcon {
  std::uint32_t at;
  std::uint32_t next;
  std::uint32_t displayWidth, displayHeight;
  std::uint32_t size;
  std::uint32_t bits;
  std::uint32_t maskPixels;
  std::uint32_t colourPixels;
};

constexpr ExpectedIcon kExpectedIcons[] = {
    {0, 120, 0, 0, 32, 4, 474, 730},        {120, 198, 0, 0, 32, 1, 1242, 1498},
    {198, 276, 0, 0, 16, 1, 1626, 1754},    {276, 396, 1024, 768, 40, 4, 1818, 2458},
    {396, 0, 1024, 768, 20, 1, 3258, 3418},
};

std::span<const std::uint32_t> IconPalette(std::uint32_t bits) {
  return bits == 4 ? std::span<const std::uint32_t>(kStandardColours) : std::span<const std::uint32_t>(kBlackAndWhite);
}

// Every element's headers in chain order, and pixel data that follow the headers without a
// gap, image after image, up to the last byte.
TEST(PictureTest, IconHeadersOffsetChainAndSize) {
  const Bytes icon = Icon();
  ASSERT_EQ(icon.size(), 3498u);
  EXPECT_EQ(ProgramResources.pointerCount, 1u);
  std::uint32_t pixelEnd = 474;  // the headers of all five elements
  for (const ExpectedIcon& expected : kExpectedIcons) {
    SCOPED_TRACE("element at " + std::to_string(expected.at));
    ASSERT_LE(expected.at + 14, icon.size());
    EXPECT_EQ(Type(icon, expected.at), "BA");
    const Field arrayFields[] = {
        {"array header size", 2, 4, 14},
        {"next element", 6, 4, expected.next},
        {"display width", 10, 2, expected.displayWidth},
        {"display height", 12, 2, expected.displayHeight},
    };
    ExpectFields(icon, expected.at, arrayFields);
    const std::uint32_t hotspot = expected.size / 2;
    {
      SCOPED_TRACE("mask");
      ExpectImageHeaders(icon, expected.at + 14,
                         {"CI", hotspot, expected.maskPixels, expected.size, 2 * expected.size, 1, kBlackAndWhite});
    }
    {
      SCOPED_TRACE("colour image");
      ExpectImageHeaders(icon, expected.at + 14 + 26 + 6,
                         {"CI", hotspot, expected.colourPixels, expected.size, expected.size, expected.bits,
                          IconPalette(expected.bits)});
    }
    EXPECT_EQ(expected.maskPixels, pixelEnd);
    EXPECT_EQ(expected.colourPixels, expected.maskPixels + Stride(expected.size, 1) * 2 * expected.size);
    pixelEnd = expected.colourPixels + Stride(expected.size, expected.bits) * expected.size;
  }
  EXPECT_EQ(pixelEnd, icon.size());
}

// ---------------------------------------------------------------------------------------------
// The pictures through the bitmap reader

TEST(PictureTest, LogoReadsAsAPictureInTheStandardColours) {
  const Bitmap logo = ReadBitmap(Logo());
  ASSERT_FALSE(logo.empty());
  EXPECT_EQ(logo.width, 313);
  EXPECT_EQ(logo.height, 219);
  EXPECT_EQ(logo.hotspotX, 0);
  EXPECT_EQ(logo.hotspotY, 0);
  EXPECT_EQ(logo.palette, Palette(kStandardColours));
  ASSERT_EQ(logo.pixels.size(), 313u * 219u);
  // A picture, not a blank area or a few stray pixels.
  EXPECT_GE(std::set<std::uint8_t>(logo.pixels.begin(), logo.pixels.end()).size(), 6u);
}

TEST(PictureTest, IconReadsAsFiveMaskedPictures) {
  const std::vector<BitmapArrayElement> icon = ReadBitmapArray(Icon());
  ASSERT_EQ(icon.size(), std::size(kExpectedIcons));
  for (std::size_t i = 0; i < icon.size(); ++i) {
    const ExpectedIcon& expected = kExpectedIcons[i];
    const BitmapArrayElement& element = icon[i];
    const std::uint16_t size = std::uint16_t(expected.size);
    SCOPED_TRACE("element " + std::to_string(i) + ", " + std::to_string(size) + " pixels");
    EXPECT_EQ(element.displayWidth, expected.displayWidth);
    EXPECT_EQ(element.displayHeight, expected.displayHeight);
    EXPECT_EQ(element.mask.width, size);
    EXPECT_EQ(element.mask.height, 2 * size);
    EXPECT_EQ(element.colour.width, size);
    EXPECT_EQ(element.colour.height, size);
    EXPECT_EQ(element.colour.hotspotX, size / 2);
    EXPECT_EQ(element.colour.hotspotY, size / 2);
    EXPECT_EQ(element.mask.palette, Palette(kBlackAndWhite));
    EXPECT_EQ(element.colour.palette, Palette(IconPalette(expected.bits)));
    // The AND mask on top lets the screen show through at the corner, not at the centre;
    // the XOR mask below leaves it unchanged everywhere.
    EXPECT_EQ(element.mask.At(0, size - 1), 1);
    EXPECT_EQ(element.mask.At(size / 2, size / 2), 0);
    for (std::size_t y = size; y < 2u * size; ++y) {
      for (std::size_t x = 0; x < size; ++x) ASSERT_EQ(element.mask.At(x, y), 0) << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The reader on small files made here, one per depth

// A version-1 bitmap file: hotspot (1, 2), palette entry i = RGB (i, 255 - i, i ^ 0x55), and
// the given rows, bottom row first, already padded.
std::vector<std::uint8_t> MakeBitmapFile(std::uint16_t bits, std::uint16_t width, std::uint16_t height,
                                         const std::vector<std::uint8_t>& rows) {
  std::vector<std::uint8_t> file;
  auto u16 = [&](std::uint32_t v) {
    file.push_back(std::uint8_t(v & 0xFF));
    file.push_back(std::uint8_t(v >> 8 & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const std::uint32_t colours = 1u << bits;
  file.push_back('B');
  file.push_back('M');
  u32(26);
  u16(1);
  u16(2);
  u32(26 + 3 * colours);
  u32(12);
  u16(width);
  u16(height);
  u16(1);
  u16(bits);
  for (std::uint32_t i = 0; i < colours; ++i) {
    file.push_back(std::uint8_t(i ^ 0x55));
    file.push_back(std::uint8_t(255 - i));
    file.push_back(std::uint8_t(i));
  }
  file.insert(file.end(), rows.begin(), rows.end());
  return file;
}

struct DecodeCase {
  const char* name;
  std::uint16_t bits, width, height;
  std::vector<std::uint8_t> rowsBottomFirst;
  std::vector<std::uint8_t> pixelsTopFirst;
};

TEST(BitmapReaderTest, DecodesRowsTopFirstAndTheLeftmostPixelFromTheHighBits) {
  // clang-format off
  const DecodeCase cases[] = {
      {"1 bit, a row crossing a byte", 1, 10, 2,
       {0x80, 0x40, 0x00, 0x00,    // bottom row
        0x01, 0x80, 0x00, 0x00},   // top row
       {0, 0, 0, 0, 0, 0, 0, 1, 1, 0,
        1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"4 bits, padding bytes ignored", 4, 3, 2,
       {0x12, 0x30, 0x00, 0x00,
        0xAB, 0xC0, 0xFF, 0xFF},
       {10, 11, 12,
        1, 2, 3}},
      {"8 bits, three rows", 8, 2, 3,
       {200, 7, 0xEE, 0xEE,
        0, 255, 0xEE, 0xEE,
        17, 18, 0xEE, 0xEE},
       {17, 18,
        0, 255,
        200, 7}},
  };
  // clang-format on
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap bitmap = ReadBitmap(MakeBitmapFile(c.bits, c.width, c.height, c.rowsBottomFirst));
    ASSERT_FALSE(bitmap.empty());
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    EXPECT_EQ(bitmap.hotspotX, 1);
    EXPECT_EQ(bitmap.hotspotY, 2);
    ASSERT_EQ(bitmap.palette.size(), 1u << c.bits);
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
      ASSERT_EQ(bitmap.palette[i], (Rgb{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i ^ 0x55)})) << i;
    }
    EXPECT_EQ(bitmap.pixels, c.pixelsTopFirst);
  }
}

// ---------------------------------------------------------------------------------------------
// The reader on damaged files

// Every proper prefix of a picture, copied so that a read past its end would leave the copy.
std::vector<std::size_t> LengthsThatRead(Bytes picture, bool array) {
  std::vector<std::size_t> read;
  for (std::size_t length = 0; length < picture.size(); ++length) {
    const std::vector<std::uint8_t> prefix(picture.begin(), picture.begin() + std::ptrdiff_t(length));
    const bool empty = array ? ReadBitmapArray(prefix).empty() : ReadBitmap(prefix).empty();
    if (!empty) read.push_back(length);
  }
  return read;
}

TEST(BitmapReaderTest, EveryTruncationGivesAnEmptyResult) {
  EXPECT_EQ(LengthsThatRead(Logo(), false), std::vector<std::size_t>{});
  EXPECT_EQ(LengthsThatRead(Icon(), true), std::vector<std::size_t>{});
}

TEST(BitmapReaderTest, EachPictureIsNotTheOtherKind) {
  EXPECT_TRUE(ReadBitmap(Icon()).empty());
  EXPECT_TRUE(ReadBitmapArray(Logo()).empty());
}

enum class Picture { kLogo, kIcon };

struct Damage {
  const char* name;
  Picture picture;
  std::size_t at;
  int width;  // bytes written at `at`: 2 or 4
  std::uint32_t value;
};

constexpr std::uint32_t TypeCode(char a, char b) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8;
}

// Offsets into the icon: elements at 0, 120, 198, 276 and 396; within an
// element its mask headers start at 14 and its colour headers at 46.
const Damage kDamages[] = {
    {"logo of type BA", Picture::kLogo, 0, 2, TypeCode('B', 'A')},
    {"logo of type CI", Picture::kLogo, 0, 2, TypeCode('C', 'I')},
    {"logo with a header size of 27", Picture::kLogo, 2, 4, 27},
    {"logo with an information header of another size", Picture::kLogo, 14, 4, 40},
    {"logo whose pixel data run one byte past the end", Picture::kLogo, 10, 4, 75},
    {"logo whose pixel data begin at the end", Picture::kLogo, 10, 4, 35114},
    {"logo whose pixel offset wraps", Picture::kLogo, 10, 4, 0xFFFFFFFF},
    {"logo of width 0", Picture::kLogo, 18, 2, 0},
    {"logo of height 0", Picture::kLogo, 20, 2, 0},
    {"logo with wider rows than its data", Picture::kLogo, 18, 2, 321},
    {"logo with more rows than its data", Picture::kLogo, 20, 2, 220},
    {"logo of the largest size", Picture::kLogo, 18, 4, 0xFFFFFFFF},
    {"logo with 2 planes", Picture::kLogo, 22, 2, 2},
    {"logo of 2 bits per pixel", Picture::kLogo, 24, 2, 2},
    {"logo of 24 bits per pixel", Picture::kLogo, 24, 2, 24},
    {"icon whose second element has another type", Picture::kIcon, 120, 2, TypeCode('B', 'M')},
    {"icon whose last element has another type", Picture::kIcon, 396, 2, TypeCode('B', 'X')},
    {"icon with an array header size of 40", Picture::kIcon, 2, 4, 40},
    {"icon whose next element lies beyond the end", Picture::kIcon, 6, 4, 3498},
    {"icon whose second element names itself next", Picture::kIcon, 126, 4, 120},
    {"icon whose fourth element names the second next", Picture::kIcon, 282, 4, 120},
    {"icon whose mask has another type", Picture::kIcon, 14, 2, TypeCode('B', 'M')},
    {"icon whose colour image has another type", Picture::kIcon, 46, 2, TypeCode('C', 'P')},
    {"icon whose mask has 4 bits per pixel", Picture::kIcon, 14 + 24, 2, 4},
    {"icon whose mask is not of double height", Picture::kIcon, 14 + 20, 2, 32},
    {"icon whose colour image is narrower than its mask", Picture::kIcon, 46 + 18, 2, 31},
    {"icon whose last colour pixels run one byte past the end", Picture::kIcon, 396 + 46 + 10, 4, 3419},
    {"icon whose first mask pixels lie beyond the end", Picture::kIcon, 14 + 10, 4, 0xFFFFFFF0},
};

TEST(BitmapReaderTest, DamagedHeadersGiveAnEmptyResult) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const Bytes original = damage.picture == Picture::kLogo ? Logo() : Icon();
    std::vector<std::uint8_t> bytes(original.begin(), original.end());
    ASSERT_LE(damage.at + damage.width, bytes.size());
    for (int i = 0; i < damage.width; ++i) bytes[damage.at + i] = std::uint8_t(damage.value >> (8 * i) & 0xFF);
    ASSERT_NE(bytes, std::vector<std::uint8_t>(original.begin(), original.end())) << "the damage changes nothing";
    if (damage.picture == Picture::kLogo) {
      EXPECT_TRUE(ReadBitmap(bytes).empty());
    } else {
      EXPECT_TRUE(ReadBitmapArray(bytes).empty());
    }
  }
}

}  // namespace
