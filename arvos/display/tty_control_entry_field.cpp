// The entry field in the terminal: its text between marks, scrolled so that the caret stays in
// view, its selected text in reverse video; a click names the character under it.
#include <curses.h>

#include <algorithm>

#include "arvos/display/tty_cells.h"
#include "arvos/display/tty_controls.h"

namespace arvos::display {
namespace {

using window::FieldState;
using window::Window;

// The caret and the anchor, within the text.
FieldState Within(const Window& c) { return window::FieldWithin(c.KindState<FieldState>(), c.text.size()); }

// The first character that its cells show, so that its caret is in view.
std::size_t FirstShown(const Window& field, int cols) {
  auto inner = static_cast<std::size_t>(std::max(1, cols - 2));
  std::size_t caret = Within(field).caret;
  return caret >= inner ? caret - inner + 1 : 0;
}

void DrawField(CellPen& pen, const CellArea& area, const Window& c, bool focused) {
  int row = area.row, col = area.col;
  int inner = std::max(1, area.cols - 2);
  attr_t dim = c.Enabled() ? 0 : A_DIM;
  Marks marks = MarksOf(!c.Enabled() && pen.can.plainDisabled, true);
  FieldState at = Within(c);
  std::size_t caret = at.caret, first = FirstShown(c, area.cols);
  std::size_t from = std::min(caret, at.anchor), to = std::max(caret, at.anchor);
  PutCell(row, col, static_cast<unsigned char>(marks.open) | dim);
  for (int i = 0; i < inner; ++i) {
    std::size_t k = first + static_cast<std::size_t>(i);
    unsigned char ch = k < c.text.size() ? static_cast<unsigned char>(c.text[k]) : '_';
    attr_t selected = focused && k >= from && k < to ? A_REVERSE : 0;
    PutByte(row, col + 1 + i, ch, dim | selected | (focused ? A_BOLD : 0));
  }
  PutCell(row, col + 1 + inner, static_cast<unsigned char>(marks.close) | dim);
  if (focused) pen.cursorRow = row, pen.cursorCol = col + 1 + static_cast<int>(caret - first);
}

// The click names the character under it, as the field is scrolled on the screen.
std::size_t CharacterAt(const Window& field, const CellArea& area, int col) {
  int inside = std::clamp(col - area.col - 1, 0, std::max(1, area.cols - 2));
  return 1 + FirstShown(field, area.cols) + static_cast<std::size_t>(inside);
}

}  // namespace

extern constinit const ControlCells kEntryFieldCells{
    .kind = window::WindowKind::kEntryField, .draw = DrawField, .hit = CharacterAt};

}  // namespace arvos::display
