// The desktop's input, the same in every display: which list has the keys (the desktop's column
// or an open folder), the selection of each list, each list's first row shown, the object menu,
// and one table of what each key does. A display lays out and draws, turns a hit into one of the
// calls below, and gives the geometry of its lists; the controller acts through the commands the
// display's host side carries out. Plain values only, so that the window's module carries it too.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arvos/display/desktop_view.h"
#include "arvos/display/keys.h"

namespace arvos::display {

// What the controller asks of the host's side. A folder 0 is the desktop itself.
class DesktopCommands {
 public:
  virtual ~DesktopCommands() = default;
  // False when nothing opened or was made.
  virtual bool Open(ObjectHandle object) = 0;
  virtual void AskToDelete(ObjectHandle object) = 0;
  // Into `folder` with its cell at `place` (unset: where the display lays it out); false when refused.
  virtual bool Drop(ObjectHandle object, ObjectHandle folder, const Place& place) = 0;
  virtual void CloseFolder(ObjectHandle folder) = 0;
  virtual void RaiseFolder(ObjectHandle folder) = 0;
  // Only asked while the desktop shows alone.
  virtual void EndDesktop() = 0;
};

// What a key does on the desktop.
enum class DesktopAction {
  kNextList,
  kPreviousList,
  kRowUp,
  kRowDown,
  kItemBack,
  kItemForward,
  kPageUp,
  kPageDown,
  kFirst,
  kLast,
  kOpen,
  kDelete,
  kMenu,
  kCloseFolder,
  kEnd,
};

// A key as the desktop reads it: a key of the display key table, a key only the desktop reads,
// or a character typed without Ctrl or Alt.
struct DesktopKey {
  std::optional<window::Key> key;
  DesktopOnlyKey only = DesktopOnlyKey::kNone;
  char character = 0;
};

// The action of a key in the desktop's key table; none for a key the desktop passes over.
std::optional<DesktopAction> DesktopActionOf(const DesktopKey& key);

// How a display lays a list out: items a row, rows it shows, the largest first row it scrolls
// to, and where the display places items off the grid (a kept place) the row of each; empty for
// the grid's own rows.
struct ListGeometry {
  int perRow = 1;
  int rowsShown = 1;
  int lastFirstRow = 0;
  std::vector<int> rowOf;
};

// A row of the object menu: its letter (0 for none), its text in the host's code page, what it
// does, and where a move takes the object (0 the desktop).
enum class MenuAction { kOpen, kDelete, kMove };
struct DesktopMenuRow {
  char letter = 0;
  std::string text;
  MenuAction action = MenuAction::kOpen;
  ObjectHandle target = 0;

  bool operator==(const DesktopMenuRow&) const = default;
};
struct DesktopMenu {
  ObjectHandle object = 0;  // 0: closed
  std::vector<DesktopMenuRow> rows;
  std::size_t chosen = 0;

  bool operator==(const DesktopMenu&) const = default;
};

class DesktopController {
 public:
  explicit DesktopController(DesktopCommands* commands) : commands_(commands) {}

  // The desktop shows alone, with no program beside it: the end key ends it, and until a person
  // acts its column has the keys on its first object.
  void SetAlone(bool alone);

  // The desktop as read again: each list's selection stays on its object, or goes to the one that
  // took its place; the keys of a folder that closed go back onto its icon, and a folder opened
  // from the keys takes them once it shows.
  void Update(const DesktopView& view);
  void Lay(ObjectHandle list, const ListGeometry& geometry);

  // A key while the desktop has the keys; false for one it passes over. The menu, while open,
  // takes every key.
  bool Key(const DesktopKey& key);

  // A press on an object of a list (`index` -1: the list's bare space, which selects nothing):
  // the list takes the keys. A second click opens, as Enter does.
  void Press(ObjectHandle list, int index, bool twice = false);
  // A press on a list's window that is not on its objects (its title, frame or scroll bar).
  void Focus(ObjectHandle list);
  // The menu of an object, as the right button opens it: the object pressed first.
  void OpenMenu(ObjectHandle list, int index);
  // A menu row chosen by a click; -1, a click elsewhere, closes the menu.
  void ChooseMenuRow(int row);
  void CloseMenu() { menu_ = {}; }
  // The list scrolled to `firstRow`, or by `rows` rows.
  void ScrollTo(ObjectHandle list, int firstRow);
  void Scroll(ObjectHandle list, int rows) { ScrollTo(list, FirstRow(list) + rows); }
  // An icon dragged and let go: the same move as the menu's, with the place it was dropped at.
  bool Drop(ObjectHandle object, ObjectHandle folder, const Place& place);
  void CloseFolder(ObjectHandle folder) { commands_->CloseFolder(folder); }

  ObjectHandle KeyList() const { return keyList_; }
  // The selection of the list with the keys, or of `list`; 0 for none.
  ObjectHandle Selected() const { return SelectedIn(keyList_); }
  ObjectHandle SelectedIn(ObjectHandle list) const;
  int FirstRow(ObjectHandle list) const;
  const std::map<ObjectHandle, int>& FirstRows() const { return firstRows_; }
  const DesktopMenu& Menu() const { return menu_; }
  // What a key could not do, until the next key; empty for nothing.
  const std::string& Notice() const { return notice_; }

 private:
  struct Selection {
    ObjectHandle object = 0;  // 0: nothing selected
    int index = 0;            // its place in the list, which its neighbour takes when it goes
  };
  const std::vector<DesktopIcon>* ListOf(ObjectHandle list) const;
  const DesktopIcon* SelectedIcon() const;
  ListGeometry GeometryOf(ObjectHandle list) const;
  int RowOf(const ListGeometry& geometry, int index) const;
  void Do(DesktopAction action);
  void Select(ObjectHandle list, int index);
  // Moves the key list's selection by `step` items, or to an end; with nothing selected, onto
  // the first object the list shows.
  void Move(int step);
  void MoveTo(int index);
  void SelectFirstShown();
  void SwitchList(int step);
  // `select`: the list's first object shown is selected when nothing in it is.
  void GiveKeysTo(ObjectHandle list, bool select);
  // `byKey`: a folder opened takes the keys on its first object; opened by a click, with nothing
  // selected in it.
  void OpenSelected(bool byKey);
  void OpenMenuOfSelection();
  bool MenuKey(const DesktopKey& key);
  void Choose(std::size_t row);
  void StartAlone();
  void KeepSelections();
  std::string TitleOf(ObjectHandle object) const;

  DesktopCommands* commands_;
  bool alone_ = false;
  bool acted_ = false;  // a person pressed or typed on the desktop
  DesktopView view_;
  ObjectHandle keyList_ = 0;
  ObjectHandle opening_ = 0;  // a folder opened: its list takes the keys once it shows
  bool openingByKey_ = false;
  std::map<ObjectHandle, Selection> selections_;
  std::map<ObjectHandle, int> firstRows_;
  std::map<ObjectHandle, ListGeometry> geometry_;
  DesktopMenu menu_;
  std::string notice_;
};

}  // namespace arvos::display
