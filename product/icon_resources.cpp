// OVANI.DLL's icon resources: small pictures in the 16 standard colours, one per number the
// product's objects name in ICONRESOURCE, and number 1, the icon of the product's classes for
// objects that name none.
#include <array>
#include <cstdint>
#include <utility>

#include "arvos/class_interface.h"

namespace {

constexpr std::uint32_t kSide = 32;

// What an icon shows; each is drawn in the colours of its row.
enum class Shape : std::uint8_t {
  kCalendar,  // a page with a coloured band at its top and a grid of days
  kFolder,    // a folder with a tab
  kPin,       // a map pin: a round head on a point
  kTemplate,  // a page with a coloured band and lines of text
};

struct IconRow {
  std::uint32_t number;
  const char* name;
  Shape shape;
  std::uint8_t ink;   // colour of the outline
  std::uint8_t fill;  // the icon's own colour
};

constexpr IconRow kIconRows[] = {
    {1, "Ovani", Shape::kCalendar, 0, 12},
    {4, "Place", Shape::kPin, 0, 10},
    {8, "Home", Shape::kPin, 0, 12},
    {9, "Restaurant", Shape::kPin, 0, 14},
    {10, "Tourist Spot", Shape::kPin, 0, 11},
    {11, "Vacation Spot", Shape::kPin, 0, 3},
    {12, "Office", Shape::kPin, 0, 9},
    {13, "Classroom", Shape::kPin, 0, 6},
    {14, "Doctor's Office", Shape::kPin, 0, 15},
    {15, "Travel", Shape::kTemplate, 0, 11},
    {16, "Conference Call", Shape::kTemplate, 0, 9},
    {17, "Special", Shape::kTemplate, 0, 13},
    {18, "Urgent", Shape::kTemplate, 0, 12},
    {19, "Ovani Folder", Shape::kFolder, 0, 14},
    {20, "Place", Shape::kPin, 0, 7},
    {23, "Reminder", Shape::kTemplate, 0, 10},
};
constexpr std::size_t kIconCount = sizeof kIconRows / sizeof kIconRows[0];

using Pixels = std::array<std::uint8_t, kSide * kSide>;

constexpr std::uint8_t kClear = ARVOS_ICON_CLEAR;
constexpr std::uint8_t kWhite = 15, kGrey = 8, kDark = 0;

struct Box {
  std::uint32_t left, top, right, bottom;  // inclusive
  constexpr bool Holds(std::uint32_t x, std::uint32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  constexpr bool Edge(std::uint32_t x, std::uint32_t y) const {
    return Holds(x, y) && (x == left || x == right || y == top || y == bottom);
  }
};

constexpr std::uint8_t Calendar(const IconRow& row, std::uint32_t x, std::uint32_t y) {
  constexpr Box page{3, 4, 28, 28};
  if (page.Edge(x, y)) return row.ink;
  if (!page.Holds(x, y)) return (y == 2 || y == 3) && (x == 9 || x == 22) ? kGrey : kClear;  // the rings
  if (y <= 9) return row.fill;
  return (x - page.left) % 5 == 0 || (y - 10) % 5 == 4 ? kGrey : kWhite;
}

constexpr std::uint8_t Folder(const IconRow& row, std::uint32_t x, std::uint32_t y) {
  constexpr Box tab{3, 6, 13, 9}, body{3, 9, 28, 26};
  if (body.Edge(x, y) || (tab.Edge(x, y) && y < body.top)) return row.ink;
  return body.Holds(x, y) || tab.Holds(x, y) ? row.fill : kClear;
}

constexpr std::uint8_t Pin(const IconRow& row, std::uint32_t x, std::uint32_t y) {
  const int dx = static_cast<int>(x) - 16, dy = static_cast<int>(y) - 12;
  const int d2 = dx * dx + dy * dy;
  if (d2 <= 16) return kWhite;  // the hole in the head
  if (d2 <= 81) return d2 > 64 ? row.ink : row.fill;
  // The point narrows from the head's width down to one pixel at the bottom.
  if (y > 18 && y <= 29) {
    const int half = (29 - static_cast<int>(y)) * 6 / 11;
    if (dx >= -half && dx <= half) return dx == -half || dx == half ? row.ink : row.fill;
  }
  return kClear;
}

constexpr std::uint8_t Template(const IconRow& row, std::uint32_t x, std::uint32_t y) {
  constexpr Box page{6, 3, 25, 28};
  if (page.Edge(x, y)) return row.ink;
  if (!page.Holds(x, y)) return kClear;
  if (y <= 8) return row.fill;
  return y >= 12 && y % 4 == 0 && x >= 9 && x <= (y % 8 == 0 ? 22u : 18u) ? kDark : kWhite;
}

constexpr Pixels Draw(const IconRow& row) {
  Pixels pixels{};
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x) {
      std::uint8_t colour = kClear;
      switch (row.shape) {
        case Shape::kCalendar: colour = Calendar(row, x, y); break;
        case Shape::kFolder: colour = Folder(row, x, y); break;
        case Shape::kPin: colour = Pin(row, x, y); break;
        case Shape::kTemplate: colour = Template(row, x, y); break;
      }
      pixels[y * kSide + x] = colour;
    }
  return pixels;
}

template <std::size_t... I>
constexpr std::array<Pixels, kIconCount> DrawAll(std::index_sequence<I...>) {
  return {Draw(kIconRows[I])...};
}

constexpr auto kPixels = DrawAll(std::make_index_sequence<kIconCount>{});

template <std::size_t... I>
constexpr std::array<ArvosIcon, kIconCount> MakeIcons(std::index_sequence<I...>) {
  return {ArvosIcon{kIconRows[I].number, kIconRows[I].name, kSide, kSide, kPixels[I].data()}...};
}

constexpr auto kIcons = MakeIcons(std::make_index_sequence<kIconCount>{});

}  // namespace

extern "C" __attribute__((visibility("default"))) const ArvosIcon* ArvosQueryIcon(std::uint32_t number) {
  for (const ArvosIcon& icon : kIcons)
    if (icon.number == number) return &icon;
  return nullptr;
}
