// What each kind of control keeps of its own, beside what every window has. Plain values, so
// that a window and its state are copied together into the scene the displays draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

namespace arvos::window {

// A static: the bitmap it shows once its style makes it a bitmap display.
struct StaticState {
  std::uint32_t bitmap = 0;
  bool operator==(const StaticState&) const = default;
};

// An entry field: the caret, the anchor (the selection runs from it to the caret; none when
// they are equal) and the most bytes the field holds.
struct FieldState {
  std::size_t caret = 0;
  std::size_t anchor = 0;
  std::size_t limit = 1023;
  bool operator==(const FieldState&) const = default;
};

// A field's caret and anchor brought within a text of `size` bytes; both 0 without a state.
inline FieldState FieldWithin(const FieldState* field, std::size_t size) {
  FieldState at = field ? *field : FieldState{};
  at.caret = at.caret < size ? at.caret : size;
  at.anchor = at.anchor < size ? at.anchor : size;
  return at;
}

// A check box: its mark.
struct CheckState {
  bool checked = false;
  bool operator==(const CheckState&) const = default;
};

// The state of a window's kind; none for a frame, a push button or a menu.
using ControlState = std::variant<std::monostate, StaticState, FieldState, CheckState>;

}  // namespace arvos::window
