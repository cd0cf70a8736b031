/*
 * Produces pictures in two ways: as a new SDL surface built from a bitmap array element, or as
 * pixels put straight onto a target surface. For the first, BestIcon picks an element and returns
 * a pointer into the caller's vector, which must outlive it, and IconSurface turns such an element
 * into a surface of its own. For the second, DrawBoxIcon and DrawIconPicture pick a shape or
 * stored pixels and paint them at the given corner. Nothing is kept between calls.
 */
#include "arvos/display/gui/icons.h"

#include <cstdlib>

#include "arvos/class_interface.h"
#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

// The number of palette entries stands for the colour depth: 256 entries rank above 16.
int Depth(const window::BitmapArrayElement& e) { return static_cast<int>(e.colour.palette.size()); }

// Compares the distance from the wanted width first: for 32, a width of 40 (8 away) beats 20 (12
// away). At equal distance, as with 24 and 40, the larger palette wins. A full tie gives false, so
// BestIcon keeps the earlier element.
bool Better(const window::BitmapArrayElement& a, const window::BitmapArrayElement& b, int wanted) {
  int da = std::abs(a.colour.width - wanted), db = std::abs(b.colour.width - wanted);
  if (da != db) return da < db;
  return Depth(a) > Depth(b);
}

// One row per icon style: the style bits it answers to, its colours, the letter on it, and whether
// the shape is a triangle or a disc.
struct BoxIconLook {
  std::uint32_t icon;
  SDL_Color face, mark;
  const char* letter;
  bool triangle;
};

constexpr BoxIconLook kBoxIcons[] = {
    {window::box::kIconInformation, {0x00, 0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, "i", false},
    {window::box::kIconWarning, {0xFF, 0xFF, 0x00, 0xFF}, {0x00, 0x00, 0x00, 0xFF}, "!", true},
    {window::box::kIconError, {0xFF, 0x00, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, "X", false},
    {window::box::kIconQuestion, {0x00, 0x80, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, "?", false},
};

void Disc(SDL_Surface* s, int x, int y, int size, SDL_Color face) {
  double r = size / 2.0;
  for (int dy = 0; dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) {
      // Distances are taken from pixel centres, hence the half. For size 32 the radius is 16:
      // pixels up to 256 squared are painted, and those from 14.5 squared (210.25) form the dark
      // rim.
      double ex = dx + 0.5 - r, ey = dy + 0.5 - r;
      double d = ex * ex + ey * ey;
      if (d <= r * r) PutPixel(s, x + dx, y + dy, d >= (r - 1.5) * (r - 1.5) ? colour::kDark : face);
    }
}

void Triangle(SDL_Surface* s, int x, int y, int size, SDL_Color face) {
  for (int dy = 0; dy < size; ++dy) {
    // The half width grows by one every two rows. For size 32 the top row is one pixel wide and
    // the last is 31, from x + 1 to x + 31.
    int half = dy / 2;
    int left = x + size / 2 - half, width = 2 * half + 1;
    Fill(s, {left, y + dy, width, 1}, dy == size - 1 ? colour::kDark : face);
    PutPixel(s, left, y + dy, colour::kDark);
    PutPixel(s, left + width - 1, y + dy, colour::kDark);
  }
}

// The generic pictures: a folder, and a page for any other object.
void GenericFolder(SDL_Surface* s, int x, int y) {
  // The tab covers rows 6 to 9 and the body starts at row 9, so they overlap by one row and leave
  // no gap.
  Fill(s, {x + 2, y + 6, 12, 4}, {0xFF, 0xFF, 0x00, 0xFF});
  Fill(s, {x + 2, y + 9, 28, 19}, {0xFF, 0xFF, 0x00, 0xFF});
  Outline(s, {x + 2, y + 9, 28, 19}, colour::kDark);
  Edges(s, {x + 2, y + 6, 12, 4}, colour::kDark, {0x80, 0x80, 0x00, 0xFF});
}

void GenericObject(SDL_Surface* s, int x, int y) {
  Fill(s, {x + 6, y + 2, 20, 28}, colour::kLight);
  Outline(s, {x + 6, y + 2, 20, 28}, colour::kDark);
  for (int line = 0; line < 5; ++line) Fill(s, {x + 10, y + 8 + 4 * line, 12, 1}, colour::kShadow);
}

// An object whose class is no longer registered: a grey page with a question mark, so that it
// shows as neither a folder nor an object that still opens.
constexpr const char* kQuestionMark[] = {
    "..####..", ".##..##.", ".##..##.", ".....##.", "....##..", "...##...", "...##...", "........", "...##...",
    "...##...",
};

void UnknownObject(SDL_Surface* s, int x, int y) {
  Fill(s, {x + 6, y + 2, 20, 28}, colour::kFace);
  Outline(s, {x + 6, y + 2, 20, 28}, colour::kShadow);
  Fill(s, {x + 7, y + 3, 18, 1}, colour::kLight);
  int row = 0;
  for (const char* line : kQuestionMark) {
    // Each mark becomes a block of 2 x 2 pixels, so the 8 x 10 pattern fills 16 x 20 pixels,
    // inside the page's 20 x 28.
    for (int col = 0; line[col]; ++col)
      if (line[col] == '#') Fill(s, {x + 8 + 2 * col, y + 6 + 2 * row, 2, 2}, colour::kDark);
    ++row;
  }
}

}  // namespace

const window::BitmapArrayElement* BestIcon(const std::vector<window::BitmapArrayElement>& elements,
                                           unsigned screenWidth, unsigned screenHeight, int wanted) {
  const window::BitmapArrayElement* best = nullptr;
  bool bestForScreen = false;
  for (const auto& e : elements) {
    bool forScreen = e.displayWidth == screenWidth && e.displayHeight == screenHeight;
    bool forAny = e.displayWidth == 0 && e.displayHeight == 0;
    if (!forScreen && !forAny) continue;
    // An element made for this screen replaces one for any screen whatever its size; Better
    // decides only between two of the same sort.
    if (!best || (forScreen && !bestForScreen) || (forScreen == bestForScreen && Better(e, *best, wanted))) {
      best = &e;
      bestForScreen = forScreen;
    }
  }
  // With only elements for other screens, the first one serves, so a non-empty array always gives
  // a result.
  if (!best && !elements.empty()) best = &elements.front();
  return best;
}

SDL_Surface* IconSurface(const window::BitmapArrayElement& e) {
  const window::Bitmap& colour = e.colour;
  const window::Bitmap& mask = e.mask;
  // The mask image holds two halves, one above the other, so a 32 x 32 colour image needs a 32 x
  // 64 mask.
  if (colour.empty() || mask.width != colour.width || mask.height != 2 * colour.height) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, colour.width, colour.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* pixels = static_cast<std::uint32_t*>(s->pixels);
  for (int y = 0; y < colour.height; ++y)
    for (int x = 0; x < colour.width; ++x) {
      const window::Rgb& c = colour.palette[colour.At(static_cast<std::size_t>(x), static_cast<std::size_t>(y))];
      // The AND mask is the upper half of the mask image: 1 lets the screen through.
      bool through = mask.At(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) != 0;
      // The pitch is in bytes and may exceed the row's width, so it is divided by four to step in
      // pixels. A value of 0 has zero alpha and is fully transparent.
      pixels[y * (s->pitch / 4) + x] = through ? 0 : SDL_MapRGBA(s->format, c.red, c.green, c.blue, 0xFF);
    }
  return s;
}

void DrawBoxIcon(SDL_Surface* target, int x, int y, int size, std::uint32_t boxStyle, const Fonts& fonts) {
  for (const BoxIconLook& look : kBoxIcons) {
    // A style whose icon bits match no row draws nothing.
    if ((boxStyle & window::box::kIconMask) != look.icon) continue;
    if (look.triangle) Triangle(target, x, y, size, look.face);
    else Disc(target, x, y, size, look.face);
    int w = TextWidth(fonts.bold, look.letter);
    // The triangle is narrow at the top, so its letter sits three pixels lower: with size 32 and a
    // line height of 16 it starts at y + 11, against y + 8 in a disc.
    int top = look.triangle ? y + size / 2 - fonts.lineHeight / 2 + 3 : y + (size - fonts.lineHeight) / 2;
    DrawText(target, fonts.bold, x + (size - w) / 2, top, look.letter, look.mark);
  }
}

void DrawIconPicture(SDL_Surface* target, int x, int y, const DesktopIcon& icon) {
  const IconPicture& p = icon.picture;
  // Tested first, so an unregistered class shows the question mark even when the icon has a stored
  // picture.
  if (!icon.registered) {
    UnknownObject(target, x, y);
    return;
  }
  // Fewer pixels than width times height would be read past the end below, so such a picture gives
  // way to the generic one.
  if (p.pixels.empty() || p.pixels.size() < std::size_t(p.width) * p.height) {
    if (icon.isFolder) GenericFolder(target, x, y);
    else GenericObject(target, x, y);
    return;
  }
  // A picture of another size is drawn centred in the square, cut to it.
  int ox = x + (kIconSize - static_cast<int>(p.width)) / 2, oy = y + (kIconSize - static_cast<int>(p.height)) / 2;
  for (unsigned row = 0; row < p.height; ++row)
    for (unsigned col = 0; col < p.width; ++col) {
      int px = ox + static_cast<int>(col), py = oy + static_cast<int>(row);
      const std::uint8_t pixel = p.pixels[row * p.width + col];
      if (pixel == ARVOS_ICON_CLEAR || px < x || py < y || px >= x + kIconSize || py >= y + kIconSize) continue;
      // The mask keeps the index within the 16 colours. It comes after the test for the clear
      // value, which must see the whole byte.
      PutPixel(target, px, py, kStandardColours[pixel & 15]);
    }
}

}  // namespace arvos::display::gui
