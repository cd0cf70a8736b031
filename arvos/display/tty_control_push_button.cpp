// The push button in the terminal: its label centred between marks, the default one's square.
#include <curses.h>

#include <algorithm>

#include "arvos/display/tty_cells.h"
#include "arvos/display/tty_controls.h"

namespace arvos::display {
namespace {

void DrawButton(CellPen& pen, const CellArea& area, const window::Window& c, bool focused) {
  int cols = area.cols;
  attr_t dim = c.Enabled() ? 0 : A_DIM;
  attr_t a = dim | (focused ? A_REVERSE : 0);
  bool isDefault = c.style & window::kButtonDefault;
  // Disabled wins over default here: a disabled default button on a plain terminal gets round
  // marks, though its text stays bold.
  Marks marks = MarksOf(!c.Enabled() && pen.can.plainDisabled, isDefault);
  int textCols = static_cast<int>(c.text.size()) - (c.text.find('~') != std::string::npos ? 1 : 0);
  // The odd blank goes right: "~Close" in 12 columns counts 5, so 2 blanks go before it and 3
  // after.
  int pad = std::max(0, (cols - 2 - textCols) / 2);
  std::string label = std::string(1, marks.open) + std::string(static_cast<std::size_t>(pad), ' ') + c.text;
  label += std::string(static_cast<std::size_t>(std::max(0, cols - 2 - pad - textCols)), ' ') + marks.close;
  PutText(area.row, area.col, label, cols, a | (isDefault ? A_BOLD : 0));
}

}  // namespace

// Without `extern` a const object would be local to its file, and the table behind CellsOf could
// not link to it.
extern constinit const ControlCells kPushButtonCells{.kind = window::WindowKind::kButton, .draw = DrawButton};

}  // namespace arvos::display
