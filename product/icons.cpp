// OVANI.DLL's icon resources: small pictures in the 16 standard colours, one per number the
// product's objects name in ICONRESOURCE, and number 1, the icon of the product's classes for
// objects that name none.
#include <array>
#include <cstdint>
#include <utility>

#include "arvos/class_interface.h"

namespace {

constexpr std::uint32_t kSide = 8;

struct IconRow {
  std::uint32_t number;
  const char* name;
  std::uint8_t frame;  // colour of the border
  std::uint8_t fill;   // colour inside
};

constexpr IconRow kIconRows[] = {
    {1, "Ovani", 4, 15},
    {4, "Place", 0, 10},          {8, "Home", 0, 12},           {9, "Restaurant", 0, 14},
    {10, "Tourist Spot", 0, 11},  {11, "Vacation Spot", 0, 3},  {12, "Office", 0, 9},
    {13, "Classroom", 0, 6},      {14, "Doctor's Office", 0, 15}, {15, "Travel", 1, 11},
    {16, "Conference Call", 1, 9}, {17, "Special", 1, 13},      {18, "Urgent", 1, 12},
    {19, "Ovani Folder", 8, 14},  {20, "Place", 0, 7},          {23, "Reminder", 1, 10},
};
constexpr std::size_t kIconCount = sizeof kIconRows / sizeof kIconRows[0];

using Pixels = std::array<std::uint8_t, kSide * kSide>;

constexpr Pixels Draw(const IconRow& row) {
  Pixels pixels{};
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x)
      pixels[y * kSide + x] = (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) ? row.frame : row.fill;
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
