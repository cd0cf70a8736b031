// The table of the controls' cells: a row for every kind of window, in the order of WindowKind.
#include "arvos/display/tty_controls.h"

#include <iterator>

namespace arvos::display {

// The control kinds' rows, each in its kind's file.
extern constinit const ControlCells kStaticCells;
extern constinit const ControlCells kEntryFieldCells;
extern constinit const ControlCells kPushButtonCells;
extern constinit const ControlCells kCheckBoxCells;

namespace {

// A frame is drawn as a box (tty_draw.cpp), and its system menu with it.
constinit const ControlCells kFrameCells{.kind = window::WindowKind::kFrame};
constinit const ControlCells kMenuCells{.kind = window::WindowKind::kMenu};

const ControlCells* const kCells[] = {
    &kFrameCells, &kStaticCells, &kEntryFieldCells, &kPushButtonCells, &kCheckBoxCells, &kMenuCells,
};
static_assert(std::size(kCells) == window::kWindowKindCount, "every kind of window has one row of cells");

}  // namespace

const ControlCells& CellsOf(window::WindowKind kind) { return *kCells[static_cast<std::size_t>(kind)]; }

Marks MarksOf(bool plainDisabled, bool isDefault) {
  if (plainDisabled) return {'(', ')'};
  return isDefault ? Marks{'[', ']'} : Marks{'<', '>'};
}

}  // namespace arvos::display
