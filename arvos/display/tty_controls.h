// How the terminal draws each kind of control and what a click on it names: one row per kind,
// in a table indexed by the kind (tty_controls.cpp), each control kind's cells in a file of its
// own (tty_control_*.cpp). Drawing happens on the display's thread under its ncurses lock.
#pragma once

#include <cstddef>
#include <functional>

#include "arvos/window/window.h"

namespace arvos::display {

// The cells a control is drawn on.
struct CellArea {
  int row = 0, col = 0, rows = 1, cols = 1;
  bool Holds(int r, int c) const { return r >= row && r < row + rows && c >= col && c < col + cols; }
};

// What the terminal can show, learnt once at the start.
struct TerminalAbilities {
  bool colour = false;         // colour pairs
  bool halfBlocks = false;     // the locale can write the half block (and so box lines)
  bool plainDisabled = false;  // no colour or no dim: disabled controls need their own brackets
};

// What a control's drawing is handed beside its cells.
struct CellPen {
  const TerminalAbilities& can;
  // Where the terminal's cursor is to show: left at -1 but by the control that has the focus
  // and edits text.
  int cursorRow = -1, cursorCol = -1;
  // Draws a bitmap into cells, from the display's decoded bitmaps.
  std::function<void(std::uint32_t bitmap, const CellArea& area)> bitmap;
};

struct ControlCells {
  window::WindowKind kind = window::WindowKind::kFrame;
  // Draws it on its cells. Null: not drawn as a control.
  void (*draw)(CellPen& pen, const CellArea& area, const window::Window& control, bool focused) = nullptr;
  // Whether it takes only the columns that lie wholly inside its place, so that its margins
  // stay even when they are half a cell. Null: no.
  bool (*wholeColumns)(const window::Window& control) = nullptr;
  // What a click on column `col` of its cells tells the dialog beside the point: 1 + the
  // character of its text there. Null: 0, nothing.
  std::size_t (*hit)(const window::Window& control, const CellArea& area, int col) = nullptr;
};

const ControlCells& CellsOf(window::WindowKind kind);

// The marks around a control: the default button's square, other buttons' angled, and round
// ones for any disabled control where the terminal cannot dim it.
struct Marks {
  char open, close;
};
Marks MarksOf(bool plainDisabled, bool isDefault);

}  // namespace arvos::display
