// Dialog units, the measure of dialog templates, in pixels of the display in use. Apart from the
// model, so that a display's drawing can lay windows out without the model.
#pragma once

#include <cmath>

namespace arvos::window {

// From the dialog font's average character: a unit is a quarter of its width and an eighth of its
// height. The terminal's cell of 8 x 16 pixels is the default, so it holds 4 x 8 units.
struct DialogUnits {
  double charWidth = 8;
  double charHeight = 16;
  int X(int units) const { return static_cast<int>(std::lround(units * charWidth / 4)); }
  int Y(int units) const { return static_cast<int>(std::lround(units * charHeight / 8)); }
};

}  // namespace arvos::window
