// The terminal display's cell writers, shared by its drawing files: every write goes through a
// clip rectangle, so that nothing of one window lands in another. Drawing happens on the
// display's thread under its ncurses lock only.
#pragma once

#include <curses.h>

#include <string>

namespace arvos::display {

// Narrows the cells that writes may touch to a rectangle, cut to the screen.
void SetClip(int top, int left, int rows, int cols);

void PutCell(int row, int col, chtype ch);
void PutGlyph(int row, int col, const char* utf8);
// Draws one code page byte at a cell as the character it stands for, '?' where the terminal's
// encoding has no such character.
void PutByte(int row, int col, unsigned char byte, attr_t attr);
// Writes a text at a cell, cut to `width` cells; with `mnemonic`, the letter after "~" is
// underlined and the "~" not shown.
void PutText(int row, int col, const std::string& text, int width, attr_t attr, bool mnemonic = true);
// Writes a title cut to `width` cells, ending with a mark where it is cut.
void PutCutText(int row, int col, const std::string& text, int width, attr_t attr);
// A title on one line: its line breaks (CR, LF or both) as one blank each.
std::string OneLine(const std::string& title);
// A box of lines with its inside blanked.
void PutBox(int top, int left, int rows, int cols, attr_t attr);

}  // namespace arvos::display
