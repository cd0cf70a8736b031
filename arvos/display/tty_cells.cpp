// Writing cells of the terminal inside the clip rectangle.
#include "arvos/display/tty_cells.h"

#include <algorithm>

#include "arvos/text/codepage.h"

namespace arvos::display {

namespace {

// The cells drawing may touch: the screen, narrowed to the box of the window being drawn.
struct Clip {
  // Half-open bounds: a clip with top 3 and bottom 5 holds rows 3 and 4.
  int top = 0, left = 0, bottom = 0, right = 0;  // bottom and right are past the last cell
  bool Holds(int row, int col) const { return row >= top && row < bottom && col >= left && col < right; }
};
// Starts all zero, which holds no cell, so nothing is drawn until SetClip has run.
Clip gClip;

}  // namespace

// Replaces the previous clip instead of intersecting with it. With top -2 and rows 5, the clip
// covers rows 0 to 2; a rectangle wholly off the screen ends up holding no cell.
void SetClip(int top, int left, int rows, int cols) {
  gClip = {std::max(top, 0), std::max(left, 0), std::min(top + rows, LINES), std::min(left + cols, COLS)};
}

void PutCell(int row, int col, chtype ch) {
  if (gClip.Holds(row, col)) mvaddch(row, col, ch);
}

// Only the starting cell is tested against the clip, so the string must fill no more than one
// cell.
void PutGlyph(int row, int col, const char* utf8) {
  if (gClip.Holds(row, col)) mvaddstr(row, col, utf8);
}

void PutByte(int row, int col, unsigned char byte, attr_t attr) {
  if (!gClip.Holds(row, col)) return;
  if (byte < 0x80) {
    mvaddch(row, col, byte | attr);
    return;
  }
  wchar_t shown[2] = {static_cast<wchar_t>(text::Shown(byte)), L'\0'};
  cchar_t cell{};
  // setcchar takes the colour pair as its own argument, so the colour bits are masked out of the
  // attributes.
  setcchar(&cell, shown, attr & ~A_COLOR, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
  mvadd_wch(row, col, &cell);
}

// `x` counts cells drawn and `i` bytes read, so a "~" that marks a letter uses up no width:
// "~Open" fits in 4 cells. A "~" at the very end is drawn as itself.
void PutText(int row, int col, const std::string& text, int width, attr_t attr, bool mnemonic) {
  int x = 0;
  for (std::size_t i = 0; i < text.size() && x < width; ++i) {
    attr_t a = attr;
    if (mnemonic && text[i] == '~' && i + 1 < text.size()) {
      ++i;
      a |= A_UNDERLINE;
    }
    PutByte(row, col + x++, static_cast<unsigned char>(text[i]), a);
  }
}

void PutCutText(int row, int col, const std::string& text, int width, attr_t attr) {
  if (static_cast<int>(text.size()) <= width) return PutText(row, col, text, width, attr, false);
  // Without this, a width of 0 would put the mark in the cell left of `col`.
  if (width <= 0) return;
  // One cell is kept for the mark: 10 characters in width 6 show 5 and the ellipsis.
  PutText(row, col, text, width - 1, attr, false);
  cchar_t cell{};
  setcchar(&cell, L"\u2026", attr & ~A_COLOR, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
  if (gClip.Holds(row, col + width - 1)) mvadd_wch(row, col + width - 1, &cell);
}

std::string OneLine(const std::string& title) {
  std::string line;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '\r' || title[i] == '\n') {
      // Skips the LF of a CR LF pair, so the pair yields one blank.
      if (title[i] == '\r' && i + 1 < title.size() && title[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += title[i];
    }
  }
  return line;
}

void PutBox(int top, int left, int rows, int cols, attr_t attr) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) PutCell(top + r, left + c, ' ');
  for (int c = 1; c < cols - 1; ++c) {
    PutCell(top, left + c, ACS_HLINE | attr);
    PutCell(top + rows - 1, left + c, ACS_HLINE | attr);
  }
  for (int r = 1; r < rows - 1; ++r) {
    PutCell(top + r, left, ACS_VLINE | attr);
    PutCell(top + r, left + cols - 1, ACS_VLINE | attr);
  }
  PutCell(top, left, ACS_ULCORNER | attr);
  PutCell(top, left + cols - 1, ACS_URCORNER | attr);
  PutCell(top + rows - 1, left, ACS_LLCORNER | attr);
  PutCell(top + rows - 1, left + cols - 1, ACS_LRCORNER | attr);
}


}  // namespace arvos::display
