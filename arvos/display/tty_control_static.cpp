// The static in the terminal: its text, wrapped where its style says, or its bitmap.
#include <curses.h>

#include "arvos/display/tty_cells.h"
#include "arvos/display/tty_controls.h"
#include "arvos/window/text_layout.h"

namespace arvos::display {
namespace {

using window::Window;

// Gives 0 for another kind of static, or one with no state yet. DrawStatic and WholeColumns both
// ask here, so drawing and column rounding agree on what is a bitmap.
std::uint32_t BitmapShown(const Window& c) {
  const window::StaticState* shown = c.KindState<window::StaticState>();
  return (c.style & window::kStaticKindMask) == window::kStaticBitmap && shown ? shown->bitmap : 0;
}

void DrawStatic(CellPen& pen, const CellArea& area, const Window& c, bool) {
  attr_t dim = c.Enabled() ? 0 : A_DIM;
  if (std::uint32_t bitmap = BitmapShown(c)) {
    pen.bitmap(bitmap, area);
  } else if (c.style & window::kTextWordBreak) {
    // AreaOf gives at least one column, so the wrap width is never zero.
    auto lines = window::WrapText(c.text, static_cast<std::size_t>(area.cols));
    // Lines past the area's last row are dropped: five lines in three rows show the first three.
    for (int i = 0; i < area.rows && i < static_cast<int>(lines.size()); ++i)
      PutText(area.row + i, area.col, lines[static_cast<std::size_t>(i)], area.cols, dim);
  } else {
    PutText(area.row, area.col, c.text, area.cols, dim);
  }
}

// With cells 8 wide, x 4 and cx 24 give AreaOf two columns from 1, not three from 0.
bool WholeColumns(const Window& c) { return BitmapShown(c) != 0; }

}  // namespace

extern constinit const ControlCells kStaticCells{
    .kind = window::WindowKind::kStatic, .draw = DrawStatic, .wholeColumns = WholeColumns};

}  // namespace arvos::display
