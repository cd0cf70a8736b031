// The form of a click as the mouse message carries it: the one place that makes a click's
// parameter and the one that reads it.
#pragma once

#include <cstdint>

#include "arvos/window/messages.h"

namespace arvos::window {

// Where a click lands, in pixels of the client area from its lower left corner.
struct ClickPoint {
  int x = 0, y = 0;
};

// The mouse message's first parameter for a click at `at`: x in the low 16 bits, y in the next
// 16. A coordinate outside 0..65535 is cut to its low 16 bits rather than spilling into the other.
constexpr Param ClickParam(ClickPoint at) {
  return static_cast<Param>(static_cast<std::uint16_t>(at.x)) |
         static_cast<Param>(static_cast<std::uint16_t>(at.y)) << 16;
}

// The point a mouse message's first parameter carries.
constexpr ClickPoint ClickPointOf(Param p1) {
  return {static_cast<int>(p1 & 0xFFFF), static_cast<int>((p1 >> 16) & 0xFFFF)};
}

}  // namespace arvos::window
