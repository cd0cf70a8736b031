/*
 * Keeps which list has the keys, each list's selection and scroll row, and the open menu, and
 * turns keys and clicks into changes of these or calls on `commands_`. Lists go by handle: 0 is
 * the column of desktop icons, the others are open folders. Key finds an action for Do, unless an
 * open menu takes the key. Lay supplies the geometry for moves and scrolling. A command's effect
 * on the desktop shows only with the next Update, which fits the kept state to the new view.
 */
#include "arvos/display/desktop_controller.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace arvos::display {
namespace {

using Action = DesktopAction;

// Where a row of the desktop's key table reads its key.
enum class From { kTable, kOnly, kCharacter };

// The three sorts of key share one `value`, so a number means nothing without `from`. Character
// rows must be lower case, since DesktopActionOf lowers the typed character before it compares.
struct KeyRow {
  From from;
  int value;  // a window::Key, a DesktopOnlyKey or a lower-case character, as `from` says
  Action action;
};

// clang-format off
constexpr KeyRow kDesktopKeys[] = {
    {From::kTable,     window::kKeyTab,                             Action::kNextList},
    {From::kTable,     window::kKeyBackTab,                         Action::kPreviousList},
    {From::kTable,     window::kKeyUp,                              Action::kRowUp},
    {From::kTable,     window::kKeyDown,                            Action::kRowDown},
    {From::kTable,     window::kKeyLeft,                            Action::kItemBack},
    {From::kTable,     window::kKeyRight,                           Action::kItemForward},
    {From::kOnly,      static_cast<int>(DesktopOnlyKey::kPageUp),   Action::kPageUp},
    {From::kOnly,      static_cast<int>(DesktopOnlyKey::kPageDown), Action::kPageDown},
    {From::kTable,     window::kKeyHome,                            Action::kFirst},
    {From::kTable,     window::kKeyEnd,                             Action::kLast},
    {From::kTable,     window::kKeyEnter,                           Action::kOpen},
    {From::kTable,     window::kKeyDelete,                          Action::kDelete},
    {From::kOnly,      static_cast<int>(DesktopOnlyKey::kMenu),     Action::kMenu},
    {From::kCharacter, 'm',                                         Action::kMenu},
    {From::kTable,     window::kKeyEscape,                          Action::kCloseFolder},
    {From::kCharacter, 'c',                                         Action::kCloseFolder},
    {From::kCharacter, 'q',                                         Action::kEnd},
};
// clang-format on

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A title on one line: its line breaks as blanks.
std::string OneLine(const std::string& title) {
  std::string line;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // A "\r\n" counts as one break: "a\r\nb" gives "a b", while "a\n\nb" gives two blanks.
    bool pair = title[i] == '\r' && i + 1 < title.size() && title[i + 1] == '\n';
    line += title[i] == '\r' || title[i] == '\n' ? ' ' : title[i];
    if (pair) ++i;
  }
  return line;
}

// The result points into `list` and is good only until that list changes.
const DesktopIcon* Find(const std::vector<DesktopIcon>& list, ObjectHandle handle) {
  for (const DesktopIcon& icon : list)
    if (icon.handle == handle) return &icon;
  return nullptr;
}

// A value of its own, because 0 already stands for the column.
constexpr ObjectHandle kNotShown = ~ObjectHandle{0};

// The list that shows `handle`: 0 the column, else the open folder whose list holds it;
// kNotShown for none.
ObjectHandle ShownIn(const DesktopView& view, ObjectHandle handle) {
  if (Find(view.icons, handle)) return 0;
  for (const OpenFolder& folder : view.folders)
    if (Find(folder.items, handle)) return folder.handle;
  return kNotShown;
}

// Whether `folder` is `object` or lies inside it, as far as the open lists show: a move there
// would be refused.
bool InsideOf(const DesktopView& view, ObjectHandle folder, ObjectHandle object) {
  // Climbs from a folder to the list that shows it, until the column or a folder shown nowhere.
  // With 7 shown in 5, asking about 7 and 5 goes from 7 to 5 and finds it. The bound on `depth`
  // ends the climb even if the lists form a ring.
  for (std::size_t depth = 0; folder != 0 && folder != kNotShown && depth <= view.folders.size(); ++depth) {
    if (folder == object) return true;
    folder = ShownIn(view, folder);
  }
  return false;
}

// The lists Tab goes through: the column, then the open folders by handle, whichever is in
// front, so that raising one does not change the round.
std::vector<ObjectHandle> ListsInTabOrder(const DesktopView& view) {
  std::vector<ObjectHandle> lists;
  for (const OpenFolder& folder : view.folders) lists.push_back(folder.handle);
  // Sorted before the 0 goes in front: folders 9 and 4 give the round 0, 4, 9.
  std::sort(lists.begin(), lists.end());
  lists.insert(lists.begin(), 0);
  return lists;
}

}  // namespace

std::optional<DesktopAction> DesktopActionOf(const DesktopKey& key) {
  for (const KeyRow& row : kDesktopKeys) {
    // kNone and character 0 mean that the key has no such part, so they are ruled out before the
    // comparison.
    bool same = row.from == From::kTable  ? key.key && static_cast<int>(*key.key) == row.value
                : row.from == From::kOnly ? key.only != DesktopOnlyKey::kNone && static_cast<int>(key.only) == row.value
                                          : key.character != 0 && Lower(key.character) == row.value;
    if (same) return row.action;
  }
  return std::nullopt;
}

// Null when the list is not open, which the other methods use as their test for that. The pointer
// leads into `view_` and lapses with the next Update.
const std::vector<DesktopIcon>* DesktopController::ListOf(ObjectHandle list) const {
  if (list == 0) return &view_.icons;
  for (const OpenFolder& folder : view_.folders)
    if (folder.handle == list) return &folder.items;
  return nullptr;
}

// 0 when nothing is selected. Looked up with find, so that asking adds no entry.
ObjectHandle DesktopController::SelectedIn(ObjectHandle list) const {
  auto kept = selections_.find(list);
  return kept == selections_.end() ? 0 : kept->second.object;
}

const DesktopIcon* DesktopController::SelectedIcon() const {
  const std::vector<DesktopIcon>* list = ListOf(keyList_);
  return list ? Find(*list, Selected()) : nullptr;
}

int DesktopController::FirstRow(ObjectHandle list) const {
  auto kept = firstRows_.find(list);
  return kept == firstRows_.end() ? 0 : kept->second;
}

ListGeometry DesktopController::GeometryOf(ObjectHandle list) const {
  auto kept = geometry_.find(list);
  return kept == geometry_.end() ? ListGeometry{} : kept->second;
}

// Rows come from the laid-out table where it covers the index, else from even rows: index 7 with 3
// in a row is row 2. The lower bound of 1 keeps an empty geometry from dividing by zero.
int DesktopController::RowOf(const ListGeometry& geometry, int index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < geometry.rowOf.size())
    return geometry.rowOf[static_cast<std::size_t>(index)];
  return index / std::max(1, geometry.perRow);
}

void DesktopController::Update(const DesktopView& view) {
  view_ = view;
  StartAlone();
  // A folder asked to open may appear only in a later view, so `opening_` waits until its list is
  // there. It is cleared as it is used, so the folder takes the keys once and not at every Update.
  if (opening_ && ListOf(opening_)) GiveKeysTo(std::exchange(opening_, 0), openingByKey_);
  if (!ListOf(keyList_)) {
    // Its folder closed: the keys go back onto the folder's own icon, in the list that shows it,
    // else to the column.
    ObjectHandle closed = keyList_;
    ObjectHandle holder = ShownIn(view_, closed);
    keyList_ = holder == kNotShown ? 0 : holder;
    // Only the object is set; KeepSelections below finds its index, so it must run after this.
    if (holder != kNotShown) selections_[keyList_].object = closed;
  }
  KeepSelections();
  // A closed folder's scroll row is forgotten, so it starts at the top when opened again.
  for (auto row = firstRows_.begin(); row != firstRows_.end();) row = ListOf(row->first) ? std::next(row) : firstRows_.erase(row);
  // A menu does not outlast its object's place in the lists.
  if (menu_.object && ShownIn(view_, menu_.object) == kNotShown) menu_ = {};
}

// Each list's selection on its object, or on the one that took its place; a list gone forgets it.
void DesktopController::KeepSelections() {
  for (auto kept = selections_.begin(); kept != selections_.end();) {
    const std::vector<DesktopIcon>* list = ListOf(kept->first);
    if (!list) {
      kept = selections_.erase(kept);
      continue;
    }
    Selection& s = kept->second;
    // Looked up by handle, so the selection follows its object when the list's order changes.
    auto at = std::find_if(list->begin(), list->end(), [&](const DesktopIcon& icon) { return icon.handle == s.object; });
    if (at != list->end()) {
      s.index = static_cast<int>(at - list->begin());
    } else if (s.object != 0 && list->empty()) {
      s = {};
    } else if (s.object != 0) {
      // The object is gone, so the one now at its index is taken: after index 1 of 4 goes, index 1
      // is the former third; after index 3 goes, the clamp gives 2.
      s.index = std::clamp(s.index, 0, static_cast<int>(list->size()) - 1);
      s.object = (*list)[static_cast<std::size_t>(s.index)].handle;
    }
    ++kept;
  }
}

void DesktopController::SetAlone(bool alone) {
  if (alone == alone_) return;
  alone_ = alone;
  StartAlone();
}

void DesktopController::StartAlone() {
  // Called from both Update and SetAlone, since the icons and the flag may come in either order.
  // Once a person has acted, no selection is made for them here, even if the column has none.
  if (alone_ && !acted_ && keyList_ == 0 && !SelectedIn(0) && !view_.icons.empty()) Select(0, 0);
}

std::string DesktopController::TitleOf(ObjectHandle object) const {
  if (object == 0) return "the desktop";
  ObjectHandle list = ShownIn(view_, object);
  if (list != kNotShown)
    if (const DesktopIcon* icon = Find(*ListOf(list), object)) return OneLine(icon->title);
  // An open folder may have no icon in any list, as when the folder that holds it is closed; its
  // window's title serves then.
  for (const OpenFolder& folder : view_.folders)
    if (folder.handle == object) return OneLine(folder.title);
  return "";
}

void DesktopController::Lay(ObjectHandle list, const ListGeometry& geometry) { geometry_[list] = geometry; }

// False only for a key without an action while no menu is open; an action that finds nothing to do
// still gives true. An earlier notice goes at any key.
bool DesktopController::Key(const DesktopKey& key) {
  acted_ = true;
  notice_.clear();
  if (menu_.object) return MenuKey(key);
  std::optional<Action> action = DesktopActionOf(key);
  if (!action) return false;
  Do(*action);
  return true;
}

void DesktopController::Do(DesktopAction action) {
  ListGeometry geometry = GeometryOf(keyList_);
  // A page is one row less than the list shows, so that a row stays in sight: 4 in a row and 5
  // rows shown give 16 items.
  int page = std::max(1, geometry.perRow) * std::max(1, geometry.rowsShown - 1);
  switch (action) {
    case Action::kNextList: return SwitchList(1);
    case Action::kPreviousList: return SwitchList(-1);
    case Action::kRowUp: return Move(-std::max(1, geometry.perRow));
    case Action::kRowDown: return Move(std::max(1, geometry.perRow));
    case Action::kItemBack: return Move(-1);
    case Action::kItemForward: return Move(1);
    case Action::kPageUp: return Move(-page);
    case Action::kPageDown: return Move(page);
    case Action::kFirst: return MoveTo(0);
    case Action::kLast: return MoveTo(-1);
    case Action::kOpen: return OpenSelected(true);
    case Action::kDelete:
      if (ObjectHandle selected = Selected()) commands_->AskToDelete(selected);
      return;
    case Action::kMenu: return OpenMenuOfSelection();
    case Action::kCloseFolder:
      // `keyList_` stays as it is; Update moves the keys when the folder is gone from the view.
      if (keyList_ != 0) commands_->CloseFolder(keyList_);
      return;
    case Action::kEnd:
      // Beside a program the desktop has no end of its own: the program's is the host's.
      if (alone_) commands_->EndDesktop();
      return;
  }
}

void DesktopController::Select(ObjectHandle list, int index) {
  const std::vector<DesktopIcon>* shown = ListOf(list);
  // An index outside the list clears the selection, which is how a press beside the icons (-1)
  // deselects.
  if (!shown || index < 0 || static_cast<std::size_t>(index) >= shown->size()) {
    selections_[list] = {};
    return;
  }
  selections_[list] = {(*shown)[static_cast<std::size_t>(index)].handle, index};
  // The list scrolls to show its selection.
  ListGeometry geometry = GeometryOf(list);
  // Scrolls just far enough: with first row 2 and 5 rows shown, row 7 makes row 3 the first, and
  // row 1 makes it 1.
  int row = RowOf(geometry, index), first = FirstRow(list), shownRows = std::max(1, geometry.rowsShown);
  if (row < first) ScrollTo(list, row);
  else if (row >= first + shownRows) ScrollTo(list, row - shownRows + 1);
}

void DesktopController::Move(int step) {
  const std::vector<DesktopIcon>* list = ListOf(keyList_);
  if (!list || list->empty()) return;
  // Without a selection the first key only picks an item in sight; the step is not added.
  if (!Selected()) return SelectFirstShown();
  int last = static_cast<int>(list->size()) - 1;
  // Stops at the ends and does not go round: from index 8 of 10, a step of 4 gives 9.
  Select(keyList_, std::clamp(selections_[keyList_].index + step, 0, last));
}

void DesktopController::MoveTo(int index) {
  const std::vector<DesktopIcon>* list = ListOf(keyList_);
  if (!list || list->empty()) return;
  Select(keyList_, index < 0 ? static_cast<int>(list->size()) - 1 : index);
}

void DesktopController::SelectFirstShown() {
  const std::vector<DesktopIcon>* list = ListOf(keyList_);
  if (!list || list->empty()) return;
  ListGeometry geometry = GeometryOf(keyList_);
  int first = FirstRow(keyList_), size = static_cast<int>(list->size());
  // The first item whose row is in sight: with 3 in a row and first row 2, index 6. Ends on the
  // last item if no row reaches that far.
  int index = 0;
  while (index + 1 < size && RowOf(geometry, index) < first) ++index;
  Select(keyList_, index);
}

void DesktopController::GiveKeysTo(ObjectHandle list, bool select) {
  keyList_ = list;
  // A selection the list already has is kept. `select` is false for a folder opened by a click,
  // which then starts with none.
  if (select && !Selected()) SelectFirstShown();
  if (list != 0) commands_->RaiseFolder(list);
}

void DesktopController::SwitchList(int step) {
  std::vector<ObjectHandle> lists = ListsInTabOrder(view_);
  auto at = std::find(lists.begin(), lists.end(), keyList_);
  int here = at == lists.end() ? 0 : static_cast<int>(at - lists.begin());
  int count = static_cast<int>(lists.size());
  // Adding `count` keeps the remainder from going negative: from 0 of 3 lists, a step of -1 gives
  // 2.
  GiveKeysTo(lists[static_cast<std::size_t>((here + step + count) % count)], true);
}

void DesktopController::OpenSelected(bool byKey) {
  const DesktopIcon* icon = SelectedIcon();
  if (!icon) return;
  ObjectHandle selected = icon->handle;
  // An open folder's list takes the keys.
  if (ListOf(selected)) return GiveKeysTo(selected, byKey);
  // Noted before Open is called, so that an Update arriving during the call already finds it.
  if (icon->isFolder) opening_ = selected, openingByKey_ = byKey;
  // Copied out beforehand, since `icon` points into `view_`, which an Update during the call would
  // replace.
  bool registered = icon->registered;
  std::string title = TitleOf(selected);
  // One whose class is no longer registered says so in a box of its own.
  if (!commands_->Open(selected) && registered) {
    opening_ = 0;
    notice_ = "\"" + title + "\" could not be opened.";
  }
}

// An index below 0 takes the keys to the list and clears its selection, and nothing opens even
// when pressed twice.
void DesktopController::Press(ObjectHandle list, int index, bool twice) {
  if (!ListOf(list)) return;
  acted_ = true;
  menu_ = {};
  keyList_ = list;
  Select(list, index);
  if (twice && index >= 0) OpenSelected(false);
}

// Moves the keys alone: the list's selection, its scroll row and an open menu stay.
void DesktopController::Focus(ObjectHandle list) {
  if (!ListOf(list)) return;
  acted_ = true;
  keyList_ = list;
}

void DesktopController::ScrollTo(ObjectHandle list, int firstRow) {
  // The inner max keeps the upper bound from falling below 0, which clamp does not allow. With a
  // last first row of 4, a wish for 9 gives 4.
  firstRows_[list] = std::clamp(firstRow, 0, std::max(0, GeometryOf(list).lastFirstRow));
}

bool DesktopController::Drop(ObjectHandle object, ObjectHandle folder, const Place& place) {
  return commands_->Drop(object, folder, place);
}

// Open and Delete, then a move to the desktop and to each open folder other than the one that
// holds the object, the object itself, or one the open lists show inside it, by handle.
void DesktopController::OpenMenuOfSelection() {
  const DesktopIcon* icon = SelectedIcon();
  if (!icon) return;
  DesktopMenu menu;
  menu.object = icon->handle;
  menu.rows.push_back({'o', "Open", MenuAction::kOpen, 0});
  menu.rows.push_back({'d', "Delete", MenuAction::kDelete, 0});
  char digit = '1';
  auto addMove = [&](ObjectHandle target, const std::string& place) {
    // Moves get the digits 1 to 9; later ones get no letter and are reached with the arrows or by
    // their row.
    menu.rows.push_back({digit <= '9' ? digit++ : '\0', "Move to " + OneLine(place), MenuAction::kMove, target});
  };
  if (keyList_ != 0) addMove(0, "the desktop");
  for (ObjectHandle list : ListsInTabOrder(view_)) {
    // Targets that would do nothing or be refused are left out: the list that holds the object,
    // the object itself and folders inside it.
    if (list == 0 || list == keyList_ || InsideOf(view_, list, menu.object)) continue;
    for (const OpenFolder& folder : view_.folders)
      if (folder.handle == list) addMove(list, folder.title);
  }
  menu_ = std::move(menu);
}

void DesktopController::OpenMenu(ObjectHandle list, int index) {
  // Press closes an older menu and sets the selection, from which the new menu is built.
  Press(list, index);
  if (index >= 0) OpenMenuOfSelection();
}

// The arrows, the page keys, Home and End move the chosen row, Enter or a row's letter (Delete
// for its row) chooses, Escape or the menu key closes it; other keys are passed over.
bool DesktopController::MenuKey(const DesktopKey& key) {
  // An open menu has at least its Open and Delete rows, so `count` is never 0 here.
  std::size_t count = menu_.rows.size(), last = count - 1;
  std::optional<Action> action = DesktopActionOf(key);
  if (key.key == window::kKeyEnter) return Choose(menu_.chosen), true;
  if (key.key == window::kKeyEscape || action == Action::kMenu) return CloseMenu(), true;
  // kNextList stands in for a key without an action, since it has no case here and falls through
  // to the letters.
  switch (action.value_or(Action::kNextList)) {
    case Action::kRowUp:
    // Adding `last` steps back one without going below 0: in 4 rows, from 0 it gives 3.
    case Action::kItemBack: menu_.chosen = (menu_.chosen + last) % count; return true;
    case Action::kRowDown:
    case Action::kItemForward: menu_.chosen = (menu_.chosen + 1) % count; return true;
    case Action::kFirst:
    case Action::kPageUp: menu_.chosen = 0; return true;
    case Action::kLast:
    case Action::kPageDown: menu_.chosen = last; return true;
    default: break;
  }
  // Character 0 ends the search at once, so it cannot match a row that has no letter.
  char letter = key.key == window::kKeyDelete ? 'd' : Lower(key.character);
  for (std::size_t i = 0; letter && i < count; ++i)
    if (menu_.rows[i].letter == letter) return Choose(i), true;
  return true;
}

void DesktopController::ChooseMenuRow(int row) {
  // A row outside the menu, such as -1, closes it and chooses nothing.
  if (row < 0 || static_cast<std::size_t>(row) >= menu_.rows.size()) return CloseMenu();
  Choose(static_cast<std::size_t>(row));
}

void DesktopController::Choose(std::size_t row) {
  // Copied before the exchange below empties the menu, so the menu is already closed when a
  // command runs.
  DesktopMenuRow chosen = menu_.rows[row];
  ObjectHandle object = std::exchange(menu_, {}).object;
  switch (chosen.action) {
    case MenuAction::kOpen:
      // OpenSelected works on the selection, which an Update may have moved to another object
      // since the menu opened; then nothing opens.
      if (Selected() == object) OpenSelected(true);
      return;
    case MenuAction::kDelete: commands_->AskToDelete(object); return;
    case MenuAction::kMove:
      // The unset place leaves the object's cell to the display.
      if (!commands_->Drop(object, chosen.target, Place{}))
        notice_ = "\"" + TitleOf(object) + "\" could not be moved to " + TitleOf(chosen.target) + ".";
      return;
  }
}

}  // namespace arvos::display
