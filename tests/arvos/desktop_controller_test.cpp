// The desktop's controller as both displays drive it: keys move the selection of the list that
// has them by the geometry the display gives (a column of one item a row, a grid of four), scroll
// it into view, go round the lists, open, delete, close and end; the object menu's rows; and the
// selections kept across a changed desktop.
#include "arvos/display/desktop_controller.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace arvos::display;
using arvos::ObjectHandle;

// Every command the controller gives, as a line.
class Recorder : public DesktopCommands {
 public:
  bool Open(ObjectHandle object) override { return Note("open", object), opens; }
  void AskToDelete(ObjectHandle object) override { Note("delete", object); }
  bool Drop(ObjectHandle object, ObjectHandle folder, const Place&) override {
    return Note("drop", object, folder), drops;
  }
  void CloseFolder(ObjectHandle folder) override { Note("close", folder); }
  void RaiseFolder(ObjectHandle folder) override { Note("raise", folder); }
  void EndDesktop() override { Note("end", 0); }

  std::string Said() const {
    std::string all;
    for (const std::string& line : lines) all += (all.empty() ? "" : "; ") + line;
    return all;
  }
  std::vector<std::string> lines;
  bool opens = true, drops = true;

 private:
  void Note(const char* what, ObjectHandle a, ObjectHandle b = ~0u) {
    lines.push_back(std::string(what) + " " + std::to_string(a) + (b == ~0u ? "" : " " + std::to_string(b)));
  }
};

DesktopIcon Icon(ObjectHandle handle, const std::string& title, bool folder = false) {
  DesktopIcon icon;
  icon.handle = handle;
  icon.title = title;
  icon.isFolder = folder;
  return icon;
}

// The desktop's column: two folders around an alarm, and a closed folder; Folder A open with
// twelve items, Folder B with a folder and a note.
DesktopView View() {
  DesktopView view;
  view.icons = {Icon(100, "Folder A", true), Icon(101, "Alarm"), Icon(102, "Folder B", true), Icon(103, "Folder C", true)};
  OpenFolder a{100, "Folder A", {}, {}};
  for (ObjectHandle i = 0; i < 12; ++i) a.items.push_back(Icon(200 + i, "Item " + std::to_string(i)));
  OpenFolder b{102, "Folder B", {Icon(300, "Sub", true), Icon(301, "Note")}, {}};
  // A, opened last, is in front: Tab still goes by handle.
  view.folders = {b, a};
  return view;
}

// The keys named as `key:` names are, separated by blanks; "pagedown", "pageup" and "menu" for
// the keys only the desktop reads.
void Press(DesktopController& controller, const std::string& keys) {
  std::istringstream words(keys);
  for (std::string word; words >> word;) {
    DesktopKey key;
    if (word == "pagedown") key.only = DesktopOnlyKey::kPageDown;
    else if (word == "pageup") key.only = DesktopOnlyKey::kPageUp;
    else if (word == "menu") key.only = DesktopOnlyKey::kMenu;
    else {
      char character = 0;
      std::optional<arvos::window::Key> named = KeyNamed(word, &character);
      ASSERT_TRUE(named) << word;
      if (*named == arvos::window::kKeyChar) key.character = character;
      else key.key = named;
    }
    EXPECT_TRUE(controller.Key(key)) << word << " passed over";
  }
}

class DesktopControllerTest : public testing::Test {
 protected:
  void Start(bool alone, const ListGeometry& folderA) {
    controller_.SetAlone(alone);
    controller_.Update(View());
    controller_.Lay(0, {1, 4, 0, {}});
    controller_.Lay(100, folderA);
    controller_.Lay(102, {1, 2, 0, {}});
  }
  Recorder commands_;
  DesktopController controller_{&commands_};
};

// A terminal's box (one item a row, three rows shown) and a window's grid (four a row, two rows).
const ListGeometry kBox{1, 3, 9, {}}, kGrid{4, 2, 1, {}};

TEST_F(DesktopControllerTest, KeysMoveTheSelectionAndScrollByTheListsGeometry) {
  struct Case {
    const char* name;
    ListGeometry geometry;
    const char* keys;
    ObjectHandle keyList, selected;
    int firstRow;  // of Folder A
    const char* said;
  } const cases[] = {
      {"the column starts on its first", kGrid, "", 0, 100, 0, ""},
      {"every arrow moves one on the column", kGrid, "down right down", 0, 103, 0, ""},
      {"the column's ends stay", kGrid, "up left end down", 0, 103, 0, ""},
      {"Tab goes to the first folder by handle", kGrid, "tab", 100, 200, 0, "raise 100"},
      {"round by handle, whichever is in front", kGrid, "tab tab tab", 0, 100, 0, "raise 100; raise 102"},
      {"Shift+Tab the other way", kGrid, "backtab", 102, 300, 0, "raise 102"},
      {"a grid's Down moves a row and scrolls it into view", kGrid, "tab down down", 100, 208, 1, "raise 100"},
      {"a grid's Right moves one", kGrid, "tab right right", 100, 202, 0, "raise 100"},
      {"End and Home move to the ends, scrolling", kGrid, "tab end", 100, 211, 1, "raise 100"},
      {"Home brings the first row back", kGrid, "tab end home", 100, 200, 0, "raise 100"},
      {"Page Down moves the rows shown less one", kGrid, "tab pagedown", 100, 204, 0, "raise 100"},
      {"a box's Down moves one", kBox, "tab down down down", 100, 203, 1, "raise 100"},
      {"a box's Page Down moves its rows less one", kBox, "tab pagedown pagedown", 100, 204, 2, "raise 100"},
      {"a box's End scrolls to its last rows", kBox, "tab end", 100, 211, 9, "raise 100"},
      {"a box's Up at the top stays", kBox, "tab up pageup", 100, 200, 0, "raise 100"},
      {"each list keeps its selection", kBox, "tab down tab tab tab", 100, 201, 0, "raise 100; raise 102; raise 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder commands;
    DesktopController controller(&commands);
    controller.SetAlone(true);
    controller.Update(View());
    controller.Lay(0, {1, 4, 0, {}});
    controller.Lay(100, c.geometry);
    controller.Lay(102, {1, 2, 0, {}});
    Press(controller, c.keys);
    EXPECT_EQ(controller.KeyList(), c.keyList);
    EXPECT_EQ(controller.Selected(), c.selected);
    EXPECT_EQ(controller.FirstRow(100), c.firstRow);
    EXPECT_EQ(commands.Said(), c.said);
  }
}

TEST_F(DesktopControllerTest, KeysActOnTheSelection) {
  struct Case {
    const char* name;
    bool alone;
    const char* keys;
    const char* said;
  } const cases[] = {
      {"Enter opens an object", true, "down enter", "open 101"},
      {"Enter on an open folder gives its list the keys", true, "enter", "raise 100"},
      {"Delete asks", true, "down delete", "delete 101"},
      {"Escape closes the folder with the keys", true, "tab escape", "raise 100; close 100"},
      {"c too", true, "backtab c", "raise 102; close 102"},
      {"Escape on the column closes nothing", true, "escape", ""},
      {"q ends the desktop alone", true, "q", "end 0"},
      {"Q too", true, "Q", "end 0"},
      {"beside a program q ends nothing", false, "q", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder commands;
    DesktopController controller(&commands);
    controller.SetAlone(c.alone);
    controller.Update(View());
    if (!c.alone) controller.Press(0, 0);
    Press(controller, c.keys);
    EXPECT_EQ(commands.Said(), c.said);
  }
  DesktopKey typed;
  typed.character = 'x';
  EXPECT_FALSE(controller_.Key(typed)) << "a key of no row is passed over";
}

// Beside a program nothing is selected until a person acts; an arrow then selects the first
// object the list shows, not the first of the list.
TEST_F(DesktopControllerTest, WithNothingSelectedAnArrowSelectsTheFirstShown) {
  Start(false, kGrid);
  EXPECT_EQ(controller_.Selected(), 0u);
  controller_.Press(100, -1);
  EXPECT_EQ(controller_.KeyList(), 100u);
  controller_.ScrollTo(100, 5);
  EXPECT_EQ(controller_.FirstRow(100), 1) << "kept within the list's rows";
  Press(controller_, "up");
  EXPECT_EQ(controller_.Selected(), 204u);
  // An item left off the grid counts by the row the display gives it.
  controller_.Lay(100, {4, 2, 1, {2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}});
  controller_.Press(100, -1);
  controller_.ScrollTo(100, 0);
  Press(controller_, "down");
  EXPECT_EQ(controller_.Selected(), 200u) << "at row 2, shown below: still the first";
  EXPECT_EQ(controller_.FirstRow(100), 1);
}

TEST_F(DesktopControllerTest, TheMenuHoldsOpenDeleteAndEveryMoveThatCanBeMade) {
  Start(true, kGrid);
  struct Case {
    const char* name;
    const char* keys;
    std::vector<std::string> rows;
  } const cases[] = {
      {"an object on the column", "down m", {"o Open", "d Delete", "1 Move to Folder A", "2 Move to Folder B"}},
      {"a closed folder on the column", "end menu", {"o Open", "d Delete", "1 Move to Folder A", "2 Move to Folder B"}},
      {"a folder does not move into itself", "down down m", {"o Open", "d Delete", "1 Move to Folder A"}},
      {"an item of a folder", "backtab m", {"o Open", "d Delete", "1 Move to the desktop", "2 Move to Folder A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopController controller(&commands_);
    controller.SetAlone(true);
    controller.Update(View());
    Press(controller, c.keys);
    std::vector<std::string> rows;
    for (const DesktopMenuRow& row : controller.Menu().rows) rows.push_back(std::string(1, row.letter) + " " + row.text);
    EXPECT_EQ(rows, c.rows);
    Press(controller, "escape");
    EXPECT_EQ(controller.Menu().object, 0u) << "Escape closes it";
  }
}

TEST_F(DesktopControllerTest, TheMenuChoosesByArrowsLettersAndClicks) {
  Start(true, kGrid);
  Press(controller_, "backtab menu down down x enter");
  EXPECT_EQ(commands_.Said(), "raise 102; drop 300 0") << "Down twice: Move to the desktop";
  commands_.lines.clear();
  commands_.drops = false;
  Press(controller_, "m 2");
  EXPECT_EQ(commands_.Said(), "drop 300 100");
  EXPECT_EQ(controller_.Notice(), "\"Sub\" could not be moved to Folder A.");
  Press(controller_, "down");
  EXPECT_EQ(controller_.Notice(), "") << "said until the next key";
  commands_.lines.clear();
  Press(controller_, "up m delete");
  EXPECT_EQ(commands_.Said(), "delete 300");
  commands_.lines.clear();
  controller_.OpenMenu(0, 1);
  EXPECT_EQ(controller_.Selected(), 101u) << "the right button selects first";
  controller_.ChooseMenuRow(-1);
  EXPECT_EQ(controller_.Menu().object, 0u);
  controller_.OpenMenu(0, 1);
  controller_.ChooseMenuRow(0);
  EXPECT_EQ(commands_.Said(), "open 101");
}

// A deleted selection goes to its neighbour; a closed folder gives the keys back to its icon; a
// folder opened by Enter takes the keys once it shows, on its first object, and by a double
// click with nothing selected.
TEST_F(DesktopControllerTest, TheSelectionsFollowTheDesktop) {
  Start(true, kGrid);
  Press(controller_, "tab right right");
  DesktopView view = View();
  view.folders[1].items.erase(view.folders[1].items.begin() + 2);
  controller_.Update(view);
  EXPECT_EQ(controller_.Selected(), 203u);
  view.folders.pop_back();
  controller_.Update(view);
  EXPECT_EQ(controller_.KeyList(), 0u);
  EXPECT_EQ(controller_.Selected(), 100u);

  commands_.lines.clear();
  Press(controller_, "end enter");
  EXPECT_EQ(commands_.Said(), "open 103");
  view.folders.push_back({103, "Folder C", {Icon(400, "Inside")}, {}});
  controller_.Update(view);
  EXPECT_EQ(controller_.KeyList(), 103u);
  EXPECT_EQ(controller_.Selected(), 400u);

  controller_.Press(0, 0, true);
  view.folders.push_back({100, "Folder A", {Icon(200, "Item 0")}, {}});
  controller_.Update(view);
  EXPECT_EQ(controller_.KeyList(), 100u);
  EXPECT_EQ(controller_.Selected(), 0u) << "opened by a click";

  commands_.opens = false;
  controller_.Press(103, 0);
  controller_.Update(view);
  Press(controller_, "enter");
  view.icons.clear();
  view.folders.clear();
  controller_.Update(view);
  EXPECT_EQ(controller_.KeyList(), 0u);
  EXPECT_EQ(controller_.Selected(), 0u) << "an empty desktop selects nothing";
}

}  // namespace
