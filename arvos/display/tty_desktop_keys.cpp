// The desktop in the terminal as a place to work: its keys and clicks go to the desktop's
// controller, which acts through the host's desktop actions; the terminal draws the menu the
// controller holds.
#include <curses.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arvos/display/desktop_actions.h"
#include "arvos/display/display.h"
#include "arvos/display/tty.h"
#include "arvos/display/tty_cells.h"
#include "arvos/shell.h"

namespace arvos::display {

bool Tty::Commands::Open(ObjectHandle object) { return OpenDesktopObject(object); }
void Tty::Commands::AskToDelete(ObjectHandle object) { AskToDeleteDesktopObject(object); }
bool Tty::Commands::Drop(ObjectHandle object, ObjectHandle folder, const Place& place) {
  return DropDesktopObject(object, folder ? folder : Shell::kDesktop, place);
}
void Tty::Commands::CloseFolder(ObjectHandle folder) { display::CloseFolder(folder); }
void Tty::Commands::RaiseFolder(ObjectHandle folder) { display::RaiseFolder(folder); }
void Tty::Commands::EndDesktop() { EndDesktopAlone(0); }

bool Tty::HandleDesktopKey(const DesktopKey& key) {
  {
    std::lock_guard lock(cursesMutex_);
    if (stopped_) return false;
    RefreshDesktop();
  }
  dirty_ = true;
  desktopInput_.SetAlone(DesktopAlone());
  return desktopInput_.Key(key);
}

// A click on a title selects it and gives its list the keys; a double click opens it, as Enter.
// A click on a box's frame or its empty rows gives its list the keys.
bool Tty::ClickTitle(int row, int col, bool twice) {
  for (auto drawn = folderLists_.rbegin(); drawn != folderLists_.rend(); ++drawn) {
    if (!drawn->box.Holds(row, col)) continue;
    int at = drawn->first + row - drawn->box.row - 1;
    bool onItem = row > drawn->box.row && at < drawn->first + drawn->shown && at < drawn->items;
    if (onItem) desktopInput_.Press(drawn->handle, at, twice);
    else desktopInput_.Focus(drawn->handle);
    RaiseFolder(drawn->handle);
    dirty_ = true;
    return true;
  }
  if (col >= kDesktopColumnCols || row >= static_cast<int>(desktop_.icons.size())) return false;
  desktopInput_.Press(0, row, twice);
  dirty_ = true;
  return true;
}

void Tty::HandleDesktopMenuClick(int row, int col) {
  int item = row - menuBox_.row - 1;
  desktopInput_.ChooseMenuRow(menuBox_.Holds(row, col) ? item : -1);
  dirty_ = true;
}

// The menu's box just below and right of the selection, moved into the screen where it would
// reach past it: each row's letter underlined before its text, the chosen row in reverse.
void Tty::DrawDesktopMenu() {
  const DesktopMenu& menu = desktopInput_.Menu();
  int widest = 0;
  for (const DesktopMenuRow& item : menu.rows) widest = std::max(widest, static_cast<int>(item.text.size()));
  int rows = static_cast<int>(menu.rows.size()) + 2, cols = std::min(widest + 6, screenCols_);
  int top = selectionDrawn_.row >= 0 ? selectionDrawn_.row + 1 : 0;
  int left = selectionDrawn_.col >= 0 ? selectionDrawn_.col + 2 : 0;
  top = std::max(0, std::min(top, screenRows_ - rows));
  left = std::max(0, std::min(left, screenCols_ - cols));
  menuBox_ = Area{top, left, rows, cols};
  SetClip(top, left, rows, cols);
  PutBox(top, left, rows, cols, A_BOLD);
  SetClip(top + 1, left + 1, rows - 2, cols - 2);
  for (std::size_t i = 0; i < menu.rows.size(); ++i) {
    const DesktopMenuRow& item = menu.rows[i];
    int row = top + 1 + static_cast<int>(i);
    attr_t look = i == menu.chosen ? A_REVERSE : A_NORMAL;
    PutText(row, left + 1, std::string(static_cast<std::size_t>(cols - 2), ' '), cols - 2, look, false);
    if (item.letter) PutText(row, left + 2, std::string(1, item.letter), 1, look | A_UNDERLINE | A_BOLD, false);
    PutText(row, left + 4, item.text, cols - 5, look, false);
  }
}

}  // namespace arvos::display
