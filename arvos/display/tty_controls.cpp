// The table of the controls' cells: a row for every kind of window, in the order of WindowKind.
#include "arvos/display/tty_controls.h"

#include <iterator>

namespace arvos::display {

namespace {

// A frame is drawn as a box (tty_draw.cpp), and its system menu with it.
constinit const ControlCells kNoCells[] = {{.kind = window::WindowKind::kFrame}, {.kind = window::WindowKind::kMenu}};

}  // namespace

// The control kinds' rows, each in its kind's file.
extern constinit const ControlCells kStaticCells, kEntryFieldCells, kPushButtonCells, kCheckBoxCells;

const ControlCells& CellsOf(window::WindowKind kind) {
  static const ControlCells* const kCells[] = {
      &kNoCells[0], &kStaticCells, &kEntryFieldCells, &kPushButtonCells, &kCheckBoxCells, &kNoCells[1],
  };
  static_assert(std::size(kCells) == window::kWindowKindCount, "every kind of window has one row of cells");
  return *kCells[static_cast<std::size_t>(kind)];
}

Marks MarksOf(bool plainDisabled, bool isDefault) {
  if (plainDisabled) return {'(', ')'};
  return isDefault ? Marks{'[', ']'} : Marks{'<', '>'};
}

}  // namespace arvos::display
