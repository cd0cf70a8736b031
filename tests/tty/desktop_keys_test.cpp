// The desktop alone in the terminal as a place to work, on a host the installer installed: Tab
// between the desktop's column and the folders' boxes, the arrows, Enter, Delete with its
// question, the menu key's menu, a box closed by a key; and a program's dialog keeping every key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

using Json = nlohmann::ordered_json;

class TtyDesktopKeysTest : public TtyTest {
 protected:
  void SetUp() override {
    TtyTest::SetUp();
    testing_support::Outcome install =
        testing_support::RunProgram({OVANI_SETUP, "/USELIBPATH"}, {{"ARVOS_DISPLAY", "headless"}});
    ASSERT_EQ(install.status, 0) << install.err;
  }

  // `arvos desktop`, once it shows the installed folder's box with the keys on the column.
  PtyScreen& StartDesktop() {
    PtyScreen& screen = Start({}, ARVOS_COMMAND, {"desktop"});
    EXPECT_TRUE(screen.WaitUntil([&] { return screen.Contains("Address Book") && Selection(screen) == "Ovani Folder"; }))
        << screen.Dump();
    return screen;
  }

  // The text shown in reverse video, trimmed: the selection while the desktop has the keys.
  static std::string Selection(const PtyScreen& screen, Position* at = nullptr) {
    for (int row = 0; row < screen.Rows(); ++row) {
      int col = 0;
      while (col < screen.Cols() && !screen.At(row, col).reverse) ++col;
      if (at) *at = {row, col};
      std::string run;
      for (; col < screen.Cols() && screen.At(row, col).reverse; ++col) run += screen.At(row, col).text;
      while (!run.empty() && run.back() == ' ') run.pop_back();
      if (!run.empty()) return run;
    }
    return "";
  }

  // Presses `key` and waits for the selection to show `then`.
  static testing::AssertionResult PressAndSelect(PtyScreen& screen, VTermKey key, VTermModifier mod,
                                                 const std::string& then) {
    screen.Press(key, mod);
    if (screen.WaitUntil([&] { return Selection(screen) == then; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "selected '" << Selection(screen) << "', not '" << then << "'\n"
                                       << screen.Dump();
  }

  // The shell's objects whose `field` is `value`, as `arvos shell objects --json` gives them.
  static std::vector<Json> Objects(const std::string& field, const std::string& value) {
    std::vector<Json> found;
    Json all = Json::parse(testing_support::RunArvos({"shell", "objects", "--json"}).out, nullptr, false);
    EXPECT_TRUE(all.is_array()) << "not a JSON list from arvos";
    if (!all.is_array()) return found;
    for (const Json& o : all)
      if (o[field] == value) found.push_back(o);
    return found;
  }
};

TEST_F(TtyDesktopKeysTest, TheArrowsMoveTheSelectionAndTabGoesThroughTheFolderBoxes) {
  PtyScreen& screen = StartDesktop();
  struct Step {
    VTermKey key;
    VTermModifier mod;
    const char* selected;
  } const steps[] = {
      {VTERM_KEY_DOWN, VTERM_MOD_NONE, "Ovani.ALM"},
      {VTERM_KEY_DOWN, VTERM_MOD_NONE, "Ovani.ALM"},  // the last stays
      {VTERM_KEY_UP, VTERM_MOD_NONE, "Ovani Folder"},
      {VTERM_KEY_RIGHT, VTERM_MOD_NONE, "Ovani.ALM"},  // one object, as in the window
      {VTERM_KEY_LEFT, VTERM_MOD_NONE, "Ovani Folder"},
      {VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE, "Ovani.ALM"},  // the column's two rows less one
      {VTERM_KEY_PAGEUP, VTERM_MOD_NONE, "Ovani Folder"},
      {VTERM_KEY_END, VTERM_MOD_NONE, "Ovani.ALM"},
      {VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"},  // the folder's box, from its first item
      {VTERM_KEY_DOWN, VTERM_MOD_NONE, "Event Templates"},
      {VTERM_KEY_TAB, VTERM_MOD_SHIFT, "Ovani.ALM"},  // each list keeps its selection
      {VTERM_KEY_TAB, VTERM_MOD_SHIFT, "Event Templates"},  // round from the column to the last box
      {VTERM_KEY_HOME, VTERM_MOD_NONE, "Places"},
      {VTERM_KEY_TAB, VTERM_MOD_NONE, "Ovani.ALM"},
  };
  for (const Step& step : steps) ASSERT_TRUE(PressAndSelect(screen, step.key, step.mod, step.selected));
  screen.Type("q");
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
  EXPECT_TRUE(EndedWith(screen, 0));
}

// In a box shorter than its list the selection scrolls the list, both ways.
TEST_F(TtyDesktopKeysTest, TheSelectionScrollsAFolderListLongerThanItsBox) {
  PtyScreen& screen = StartDesktop();
  screen.Resize(10, kCols);
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_DOWN, VTERM_MOD_NONE, "Event Templates"));
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Contains("[x] Event Templates") && Selection(screen) == "Lunch"; }))
      << screen.Dump();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_END, VTERM_MOD_NONE, "To-do (Low Priority)"));
  EXPECT_TRUE(screen.WaitGone("Lunch")) << screen.Dump();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_HOME, VTERM_MOD_NONE, "Lunch"));
  EXPECT_TRUE(screen.WaitGone("Low Priority")) << screen.Dump();
}

// Enter on a folder opens its box with the keys in it; Enter on a template there makes a new
// object of its class on the desktop, the template staying where it was and selected.
TEST_F(TtyDesktopKeysTest, EnterOpensAFolderAndMakesAnObjectFromATemplate) {
  PtyScreen& screen = StartDesktop();
  ASSERT_EQ(Objects("title", "Lunch").size(), 1u);
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_DOWN, VTERM_MOD_NONE, "Event Templates"));
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("[x] Event Templates")) << screen.Dump();
  ASSERT_TRUE(screen.WaitUntil([&] { return Selection(screen) != "Event Templates"; })) << screen.Dump();
  while (Selection(screen) != "Lunch") {
    std::string before = Selection(screen);
    screen.Press(VTERM_KEY_DOWN);
    ASSERT_TRUE(screen.WaitUntil([&] { return Selection(screen) != before; })) << "no Lunch\n" << screen.Dump();
  }
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Text(2, 0, 5) == "Lunch"; })) << screen.Dump();
  Position at;
  EXPECT_TRUE(screen.WaitUntil([&] { return Selection(screen, &at) == "Lunch" && at.col > 0; }))
      << "the template in its box keeps the selection\n" << screen.Dump();

  std::vector<Json> lunches = Objects("title", "Lunch");
  ASSERT_EQ(lunches.size(), 2u);
  EXPECT_EQ(lunches[1]["location"], "<DS_DESKTOP>");
  EXPECT_EQ(lunches[1]["class"], "OvEvent");
  EXPECT_EQ(lunches[1]["setup"].get<std::string>().find("TEMPLATE"), std::string::npos);

  // Closed, the folder gives the keys back to the box that lists it.
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitGone("[x] Event Templates")) << screen.Dump();
  EXPECT_TRUE(screen.WaitUntil([&] { return Selection(screen) == "Event Templates"; })) << screen.Dump();
}

// Delete asks first: No keeps the object, Yes deletes it and the selection goes to the neighbour
// that takes its place. While the question is up the desktop takes no keys.
TEST_F(TtyDesktopKeysTest, DeleteAsksFirstAndTheNeighbourTakesTheSelection) {
  PtyScreen& screen = StartDesktop();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_END, VTERM_MOD_NONE, "Address Book"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_UP, VTERM_MOD_NONE, "Ovani To-Do List"));
  struct Answer {
    const char* key;
    bool kept;
  } const answers[] = {{"n", true}, {"y", false}};
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.key);
    screen.Press(VTERM_KEY_DEL);
    ASSERT_TRUE(screen.WaitFor("To-Do List\"?")) << screen.Dump();  // the question, wrapped
    screen.Press(VTERM_KEY_UP);
    screen.Type("m");
    screen.Type(answer.key);
    ASSERT_TRUE(screen.WaitGone("Are you sure")) << screen.Dump();
    EXPECT_FALSE(screen.Contains("Move to")) << "the desktop took a key while the box was up\n" << screen.Dump();
    // Yes deletes once the box has gone: the box's thread asks the shell then.
    if (!answer.kept) {
      ASSERT_TRUE(screen.WaitGone("To-Do List")) << screen.Dump();
    }
    EXPECT_EQ(Objects("objectId", "<OVANI_CALENDARTODO>").size(), answer.kept ? 1u : 0u);
  }
  EXPECT_TRUE(screen.WaitUntil([&] { return Selection(screen) == "Address Book"; })) << screen.Dump();
}

// The menu key's menu at the selection: Escape closes it unchosen; Move to the desktop moves the
// object there.
TEST_F(TtyDesktopKeysTest, TheMenuMovesAnObjectOntoTheDesktop) {
  PtyScreen& screen = StartDesktop();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_END, VTERM_MOD_NONE, "Address Book"));
  screen.Type("m");
  ASSERT_TRUE(screen.WaitFor("Move to the desktop")) << screen.Dump();
  EXPECT_TRUE(screen.Contains("o Open") && screen.Contains("d Delete")) << screen.Dump();
  EXPECT_FALSE(screen.Contains("Move to Ovani Folder")) << "not into its own folder\n" << screen.Dump();
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitGone("Move to")) << screen.Dump();
  EXPECT_TRUE(screen.Contains("Address Book")) << "Escape only closes the menu\n" << screen.Dump();

  screen.Press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)));
  ASSERT_TRUE(screen.WaitFor("Move to the desktop")) << screen.Dump();
  screen.Press(VTERM_KEY_DOWN);
  screen.Press(VTERM_KEY_DOWN);
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Text(2, 0, 12) == "Address Book"; })) << screen.Dump();
  std::vector<Json> moved = Objects("title", "Address Book");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0]["location"], "<DS_DESKTOP>");
  EXPECT_TRUE(screen.WaitUntil([&] { return Selection(screen) == "Ovani To-Do List"; }))
      << "the box keeps the keys, on the neighbour\n" << screen.Dump();
}

// A move the open lists cannot foresee being refused (a folder into one it holds, whose box
// shows apart from it) is said on the last row until the next key, and nothing moves.
TEST_F(TtyDesktopKeysTest, ARefusedMoveIsSaidAndMovesNothing) {
  PtyScreen& screen = StartDesktop();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] { return Selection(screen) == "Favorite Place"; })) << screen.Dump();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_SHIFT, "Places"));
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitUntil([&] { return !screen.Contains("Address Book") && Selection(screen) == "Ovani Folder"; }))
      << screen.Dump();
  screen.Type("m");
  ASSERT_TRUE(screen.WaitFor("1 Move to Places")) << screen.Dump();
  screen.Type("1");
  const std::string said = "\"Ovani Folder\" could not be moved to Places.";
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Text(kRows - 1, 0, static_cast<int>(said.size())) == said; }))
      << screen.Dump();
  EXPECT_EQ(Objects("objectId", "<OVANI_INSTALLFOLDER>")[0]["location"], "<DS_DESKTOP>");
  screen.Press(VTERM_KEY_DOWN);
  EXPECT_TRUE(screen.WaitGone("could not be moved")) << screen.Dump();
}

// Escape or c on a folder's box closes it and the keys go back to its icon; Enter opens it again.
TEST_F(TtyDesktopKeysTest, AKeyClosesAFolderBoxAndEnterOpensItAgain) {
  PtyScreen& screen = StartDesktop();
  for (VTermKey close : {VTERM_KEY_ESCAPE, VTERM_KEY_NONE}) {
    ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
    if (close == VTERM_KEY_NONE)
      screen.Type("c");
    else
      screen.Press(close);
    ASSERT_TRUE(screen.WaitGone("Address Book")) << screen.Dump();
    ASSERT_TRUE(screen.WaitUntil([&] { return Selection(screen) == "Ovani Folder"; })) << screen.Dump();
    screen.Press(VTERM_KEY_ESCAPE);  // nothing to close on the column
    screen.Press(VTERM_KEY_ENTER);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.Contains("Address Book") && Selection(screen) == "Places"; }))
        << screen.Dump();
    ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Ovani Folder"));
  }
}

// An object whose class is gone shows a "?" before its title; Enter says why it does not open,
// and it can still be deleted.
TEST_F(TtyDesktopKeysTest, AnObjectWhoseClassIsGoneShowsMarkedAndCanBeDeleted) {
  std::vector<Json> lunch = Objects("title", "Lunch");
  ASSERT_EQ(lunch.size(), 1u);
  ASSERT_TRUE(RunArvos({"shell", "create", "--from", std::to_string(lunch[0]["handle"].get<unsigned>()), "<DS_DESKTOP>"}));
  testing_support::Outcome uninstall = testing_support::RunProgram(
      {OVANI_SETUP}, {{"ARVOS_DISPLAY", "headless"}, {"ARVOS_ANSWERS", "press:1001;yes;yes"}});
  ASSERT_EQ(uninstall.status, 0) << uninstall.err;

  PtyScreen& screen = Start({}, ARVOS_COMMAND, {"desktop"});
  ASSERT_TRUE(screen.WaitUntil([&] { return Selection(screen) == "?Lunch"; })) << screen.Dump();
  EXPECT_EQ(screen.Text(0, 0, 6), "?Lunch");
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("its class OvEvent is not registered")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitGone("not registered")) << screen.Dump();
  screen.Press(VTERM_KEY_DEL);
  ASSERT_TRUE(screen.WaitFor("Are you sure you want to delete \"Lunch\"?")) << screen.Dump();
  screen.Type("y");
  ASSERT_TRUE(screen.WaitGone("Lunch")) << screen.Dump();
  EXPECT_TRUE(Objects("title", "Lunch").empty());
}

// Behind a program's dialog the desktop shows no selection and every key goes to the dialog.
// A module's window opened from the desktop takes the keys while it is up and gives them back to
// the desktop when it closes.
TEST_F(TtyDesktopKeysTest, TheCalendarsWindowGivesTheKeysBackWhenItCloses) {
  PtyScreen& screen = StartDesktop();
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_TAB, VTERM_MOD_NONE, "Places"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_DOWN, VTERM_MOD_NONE, "Event Templates"));
  ASSERT_TRUE(PressAndSelect(screen, VTERM_KEY_DOWN, VTERM_MOD_NONE, "Ovani"));
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("Ovani Calendar")) << screen.Dump();
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitGone("Ovani Calendar")) << screen.Dump();
  EXPECT_TRUE(PressAndSelect(screen, VTERM_KEY_DOWN, VTERM_MOD_NONE, "Ovani To-Do List"));
}

TEST_F(TtyDesktopKeysTest, AProgramsDialogKeepsEveryKey) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(screen.WaitFor("Address Book")) << screen.Dump();
  screen.Press(VTERM_KEY_TAB);
  ASSERT_TRUE(screen.WaitUntil([&] { return FocusShown(screen) == "HLP field"; })) << screen.Dump();
  screen.Type("m");
  screen.Press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)));
  ASSERT_TRUE(screen.WaitFor("Close")) << "the dialog's own menu\n" << screen.Dump();
  EXPECT_FALSE(screen.Contains("Move to")) << screen.Dump();
  EXPECT_FALSE(screen.At(0, 0).reverse) << "no selection on the desktop\n" << screen.Dump();
}

}  // namespace
}  // namespace tty_test
