// The desktop in the terminal as a place to work, while it shows alone and no window is up: Tab
// moves between the desktop's column and each open folder's box, the arrows move the selection,
// Enter opens, Delete asks and deletes, and the menu key opens the selected object's menu.
#include <curses.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "arvos/display/desktop_actions.h"
#include "arvos/display/display.h"
#include "arvos/display/tty.h"
#include "arvos/display/tty_cells.h"
#include "arvos/shell.h"

namespace arvos::display {

enum class Tty::DesktopAction : int {
  kNextList,
  kPreviousList,
  kUp,
  kDown,
  kFirst,
  kLast,
  kOpen,
  kDelete,
  kMenu,
  kCloseBox,
  kEnd,
};

namespace {

using Action = Tty::DesktopAction;

// Where a row of the desktop's key map reads its key: a key of the display's key table, a
// typed character, or a key code of the terminal library that the table has no row for.
enum class From { kTable, kCharacter, kFunction };

struct DesktopKey {
  From from;
  int value;  // a window::Key, a character or a key code, as `from` says
  Action action;
};

// clang-format off
const DesktopKey kDesktopKeys[] = {
    {From::kTable,     window::kKeyTab,     Action::kNextList},
    {From::kTable,     window::kKeyBackTab, Action::kPreviousList},
    {From::kTable,     window::kKeyUp,      Action::kUp},
    {From::kTable,     window::kKeyDown,    Action::kDown},
    {From::kTable,     window::kKeyHome,    Action::kFirst},
    {From::kTable,     window::kKeyEnd,     Action::kLast},
    {From::kTable,     window::kKeyEnter,   Action::kOpen},
    {From::kTable,     window::kKeyDelete,  Action::kDelete},
    {From::kTable,     window::kKeyEscape,  Action::kCloseBox},
    {From::kCharacter, 'c',                 Action::kCloseBox},
    {From::kCharacter, 'C',                 Action::kCloseBox},
    {From::kCharacter, 'm',                 Action::kMenu},
    {From::kCharacter, 'M',                 Action::kMenu},
    {From::kFunction,  KEY_F(10),           Action::kMenu},
    {From::kFunction,  KEY_F(22),           Action::kMenu},  // Shift+F10 as the terminal sends it
    {From::kCharacter, 'q',                 Action::kEnd},
    {From::kCharacter, 'Q',                 Action::kEnd},
};
// clang-format on

std::optional<Action> ActionOf(const Tty::DesktopInput& input) {
  for (const DesktopKey& row : kDesktopKeys) {
    bool same = row.from == From::kTable       ? input.key && static_cast<int>(*input.key) == row.value
                : row.from == From::kCharacter ? input.character != 0 && input.character == row.value
                                               : input.function != 0 && input.function == row.value;
    if (same) return row.action;
  }
  return std::nullopt;
}

const DesktopIcon* Find(const std::vector<DesktopIcon>& list, ObjectHandle handle) {
  for (const DesktopIcon& icon : list)
    if (icon.handle == handle) return &icon;
  return nullptr;
}

// The folder whose open box lists `handle`, Shell::kDesktop for the column, 0 when no list
// that shows holds it.
ObjectHandle ShownIn(const DesktopView& view, ObjectHandle handle) {
  if (Find(view.icons, handle)) return Shell::kDesktop;
  for (const OpenFolder& folder : view.folders)
    if (Find(folder.items, handle)) return folder.handle;
  return 0;
}

// Whether `folder` is `object` or lies inside it, as far as the open lists show: a folder
// dropped there would be refused.
bool InsideOf(const DesktopView& view, ObjectHandle folder, ObjectHandle object) {
  for (std::size_t depth = 0; folder != 0 && folder != Shell::kDesktop && depth <= view.folders.size(); ++depth) {
    if (folder == object) return true;
    folder = ShownIn(view, folder);
  }
  return false;
}

// The lists Tab goes through: the column, then the open folders by handle, whichever is in front.
std::vector<ObjectHandle> ListsInTabOrder(const DesktopView& view) {
  std::vector<ObjectHandle> lists;
  for (const OpenFolder& folder : view.folders) lists.push_back(folder.handle);
  std::sort(lists.begin(), lists.end());
  lists.insert(lists.begin(), 0);
  return lists;
}

}  // namespace

const std::vector<DesktopIcon>* Tty::ListOf(ObjectHandle list) const {
  if (list == 0) return &desktop_.icons;
  for (const OpenFolder& folder : desktop_.folders)
    if (folder.handle == list) return &folder.items;
  return nullptr;
}

ObjectHandle Tty::Selected() const {
  auto kept = selections_.find(keyList_);
  return kept == selections_.end() ? 0 : kept->second.object;
}

void Tty::FixSelections() {
  if (opening_ && ListOf(opening_)) keyList_ = std::exchange(opening_, 0);
  if (!ListOf(keyList_)) {
    // Its folder closed: the keys go back onto the folder's own icon, in the list that shows
    // it, else to the column.
    ObjectHandle closed = keyList_;
    ObjectHandle holder = ShownIn(desktop_, closed);
    keyList_ = holder == Shell::kDesktop ? 0 : holder;
    selections_[keyList_].object = closed;
  }
  selections_.try_emplace(keyList_);
  for (auto kept = selections_.begin(); kept != selections_.end();) {
    const std::vector<DesktopIcon>* list = ListOf(kept->first);
    if (!list) {
      kept = selections_.erase(kept);
      continue;
    }
    Selection& s = kept->second;
    auto at = std::find_if(list->begin(), list->end(), [&](const DesktopIcon& icon) { return icon.handle == s.object; });
    if (at != list->end()) {
      s.index = static_cast<int>(at - list->begin());
    } else if (list->empty()) {
      s = Selection{};
    } else {
      s.index = std::clamp(s.index, 0, static_cast<int>(list->size()) - 1);
      s.object = (*list)[static_cast<std::size_t>(s.index)].handle;
    }
    ++kept;
  }
}

void Tty::MoveSelection(int step, bool toEnd) {
  const std::vector<DesktopIcon>* list = ListOf(keyList_);
  if (!list || list->empty()) return;
  Selection& s = selections_[keyList_];
  int last = static_cast<int>(list->size()) - 1;
  s.index = toEnd ? (step < 0 ? 0 : last) : std::clamp(s.index + step, 0, last);
  s.object = (*list)[static_cast<std::size_t>(s.index)].handle;
  // A folder's list scrolls to keep the selection in its box.
  for (const FolderList& drawn : folderLists_) {
    if (drawn.handle != keyList_) continue;
    if (s.index < drawn.first) ScrollFolder(drawn, s.index);
    if (s.index >= drawn.first + drawn.shown) ScrollFolder(drawn, s.index - drawn.shown + 1);
  }
}

void Tty::SwitchList(int step) {
  std::vector<ObjectHandle> lists = ListsInTabOrder(desktop_);
  auto at = std::find(lists.begin(), lists.end(), keyList_);
  int here = at == lists.end() ? 0 : static_cast<int>(at - lists.begin());
  int count = static_cast<int>(lists.size());
  keyList_ = lists[static_cast<std::size_t>((here + step + count) % count)];
  FixSelections();
  if (keyList_ != 0) RaiseFolder(keyList_);
}

bool Tty::HandleDesktopKey(const DesktopInput& input) {
  {
    std::lock_guard lock(cursesMutex_);
    if (stopped_) return false;
    RefreshDesktop();
  }
  dirty_ = true;
  desktopNotice_.clear();
  if (desktopMenu_.open) return HandleDesktopMenuKey(input);
  std::optional<Action> action = ActionOf(input);
  if (!action) return false;
  DoDesktopAction(*action);
  return true;
}

void Tty::DoDesktopAction(DesktopAction action) {
  ObjectHandle selected = Selected();
  switch (action) {
    case Action::kNextList: return SwitchList(1);
    case Action::kPreviousList: return SwitchList(-1);
    case Action::kUp: return MoveSelection(-1, false);
    case Action::kDown: return MoveSelection(1, false);
    case Action::kFirst: return MoveSelection(-1, true);
    case Action::kLast: return MoveSelection(1, true);
    case Action::kMenu: return OpenDesktopMenu();
    case Action::kEnd:
      // Beside a program the desktop has no end of its own: the program's is the host's.
      if (DesktopAlone()) EndDesktopAlone(0);
      return;
    case Action::kCloseBox:
      if (keyList_ != 0) CloseFolder(keyList_);
      return;
    case Action::kDelete:
      if (selected) AskToDeleteDesktopObject(selected);
      return;
    case Action::kOpen:
      if (!selected) return;
      if (ListOf(selected)) {  // an open folder: its box takes the keys
        keyList_ = selected;
        FixSelections();
        RaiseFolder(selected);
        return;
      }
      if (const DesktopIcon* icon = Find(*ListOf(keyList_), selected)) {
        if (icon->isFolder) opening_ = selected;
        // One whose class is no longer registered says so in a box of its own.
        if (!OpenDesktopObject(selected) && icon->registered)
          desktopNotice_ = "\"" + OneLine(icon->title) + "\" could not be opened.";
      }
      return;
  }
}

// A click on a title selects it and gives its list the keys; a double click opens it, as Enter.
bool Tty::ClickTitle(int row, int col, bool twice) {
  ObjectHandle list = 0;
  int index = -1;
  for (auto drawn = folderLists_.rbegin(); drawn != folderLists_.rend() && index < 0; ++drawn) {
    if (!drawn->box.Holds(row, col)) continue;
    list = drawn->handle;
    int at = drawn->first + row - drawn->box.row - 1;
    if (row > drawn->box.row && at < drawn->first + drawn->shown && at < drawn->items) index = at;
    if (index < 0) return true;  // the box's frame or its empty rows
  }
  if (index < 0 && col < kDesktopColumnCols && row < static_cast<int>(desktop_.icons.size())) index = row;
  if (index < 0) return false;
  keyList_ = list;
  const std::vector<DesktopIcon>* shown = ListOf(list);
  if (!shown || index >= static_cast<int>(shown->size())) return false;
  selections_[list] = Selection{(*shown)[static_cast<std::size_t>(index)].handle, index};
  if (list != 0) RaiseFolder(list);
  dirty_ = true;
  if (twice) DoDesktopAction(DesktopAction::kOpen);
  return true;
}

void Tty::OpenDesktopMenu() {
  ObjectHandle selected = Selected();
  if (!selected) return;
  DesktopMenu menu;
  menu.open = true;
  menu.object = selected;
  menu.items.push_back({'o', "Open", MenuChoice::kOpen, 0, {}});
  menu.items.push_back({'d', "Delete", MenuChoice::kDelete, 0, {}});
  char digit = '1';
  if (const DesktopIcon* icon = Find(*ListOf(keyList_), selected)) menu.title = OneLine(icon->title);
  auto addMove = [&](ObjectHandle target, const std::string& place) {
    menu.items.push_back({digit <= '9' ? digit++ : '\0', "Move to " + OneLine(place), MenuChoice::kMove, target, OneLine(place)});
  };
  if (keyList_ != 0) addMove(Shell::kDesktop, "the desktop");
  for (ObjectHandle list : ListsInTabOrder(desktop_)) {
    if (list == 0 || list == keyList_ || InsideOf(desktop_, list, selected)) continue;
    for (const OpenFolder& folder : desktop_.folders)
      if (folder.handle == list) addMove(list, folder.title);
  }
  desktopMenu_ = std::move(menu);
}

bool Tty::HandleDesktopMenuKey(const DesktopInput& input) {
  DesktopMenu& menu = desktopMenu_;
  std::size_t last = menu.items.size() - 1;
  std::optional<Action> action = ActionOf(input);
  if (input.key == window::kKeyEnter) {
    ChooseFromDesktopMenu(menu.chosen);
  } else if (input.key == window::kKeyEscape || action == Action::kMenu) {
    menu.open = false;
  } else if (action == Action::kUp || action == Action::kDown) {
    menu.chosen = action == Action::kUp ? (menu.chosen + last) % (last + 1) : (menu.chosen + 1) % (last + 1);
  } else if (action == Action::kFirst || action == Action::kLast) {
    menu.chosen = action == Action::kFirst ? 0 : last;
  } else if (input.character > 0 && input.character < 128) {
    for (std::size_t i = 0; i < menu.items.size(); ++i)
      if (menu.items[i].letter && menu.items[i].letter == std::tolower(input.character)) ChooseFromDesktopMenu(i);
  }
  return true;
}

void Tty::ChooseFromDesktopMenu(std::size_t item) {
  DesktopMenuItem chosen = desktopMenu_.items[item];
  ObjectHandle object = desktopMenu_.object;
  std::string title = desktopMenu_.title;
  desktopMenu_.open = false;
  dirty_ = true;
  switch (chosen.choice) {
    case MenuChoice::kOpen: return DoDesktopAction(Action::kOpen);
    case MenuChoice::kDelete: return DoDesktopAction(Action::kDelete);
    case MenuChoice::kMove:
      if (!DropDesktopObject(object, chosen.target, Place{}))
        desktopNotice_ = "\"" + title + "\" could not be moved to " + chosen.place + ".";
      return;
  }
}

void Tty::HandleDesktopMenuClick(int row, int col) {
  const Area& box = desktopMenu_.box;
  int item = row - box.row - 1;
  if (box.Holds(row, col) && item >= 0 && item < static_cast<int>(desktopMenu_.items.size()))
    return ChooseFromDesktopMenu(static_cast<std::size_t>(item));
  desktopMenu_.open = false;
  dirty_ = true;
}

// The menu's box just below and right of the selection, moved into the screen where it would
// reach past it: each item's letter underlined before its text, the chosen item in reverse.
void Tty::DrawDesktopMenu() {
  DesktopMenu& menu = desktopMenu_;
  int widest = 0;
  for (const DesktopMenuItem& item : menu.items) widest = std::max(widest, static_cast<int>(item.text.size()));
  int rows = static_cast<int>(menu.items.size()) + 2, cols = std::min(widest + 6, screenCols_);
  int top = selectionDrawn_.row >= 0 ? selectionDrawn_.row + 1 : 0;
  int left = selectionDrawn_.col >= 0 ? selectionDrawn_.col + 2 : 0;
  top = std::max(0, std::min(top, screenRows_ - rows));
  left = std::max(0, std::min(left, screenCols_ - cols));
  menu.box = Area{top, left, rows, cols};
  SetClip(top, left, rows, cols);
  PutBox(top, left, rows, cols, A_BOLD);
  SetClip(top + 1, left + 1, rows - 2, cols - 2);
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const DesktopMenuItem& item = menu.items[i];
    int row = top + 1 + static_cast<int>(i);
    attr_t look = i == menu.chosen ? A_REVERSE : A_NORMAL;
    PutText(row, left + 1, std::string(static_cast<std::size_t>(cols - 2), ' '), cols - 2, look, false);
    if (item.letter) PutText(row, left + 2, std::string(1, item.letter), 1, look | A_UNDERLINE | A_BOLD, false);
    PutText(row, left + 4, item.text, cols - 5, look, false);
  }
}

}  // namespace arvos::display
