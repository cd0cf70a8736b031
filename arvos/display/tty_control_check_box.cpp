// The check box in the terminal: its mark between square marks, and its text beside it.
#include <curses.h>

#include "arvos/display/tty_cells.h"
#include "arvos/display/tty_controls.h"

namespace arvos::display {
namespace {

void DrawCheckBox(CellPen& pen, const CellArea& area, const window::Window& c, bool focused) {
  attr_t dim = c.Enabled() ? 0 : A_DIM;
  const window::CheckState* mark = c.KindState<window::CheckState>();
  Marks marks = MarksOf(!c.Enabled() && pen.can.plainDisabled, true);
  std::string box = {marks.open, mark && mark->checked ? 'x' : ' ', marks.close, ' '};
  PutText(area.row, area.col, box, 4, dim | (focused ? A_REVERSE : 0));
  PutText(area.row, area.col + 4, c.text, area.cols - 4, dim);
}

}  // namespace

extern constinit const ControlCells kCheckBoxCells{.kind = window::WindowKind::kCheckBox, .draw = DrawCheckBox};

}  // namespace arvos::display
