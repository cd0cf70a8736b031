// The forms the displays' input takes on its way to the window system: a click's parameter, and
// the one key table every display reads its keys through.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "arvos/display/keys.h"
#include "arvos/window/click.h"

namespace window_test {
namespace {

namespace win = arvos::window;
namespace display = arvos::display;

// Two conversions are checked: a click's point packed into one message parameter and back, and a
// name turned into a key. The key table is a macro list, expanded here into plain rows so that the
// tests can walk it and see each display's column as source text. Over those rows they ask that
// each listed key can be reached, that no name or code stands twice, and that KeyNamed agrees with
// the table.
TEST(ClickForm, ThePointReadIsThePointMade) {
  const win::ClickPoint points[] = {{0, 0}, {1, 0}, {0, 1}, {512, 384}, {1023, 767}, {65535, 65535}};
  for (win::ClickPoint at : points) {
    win::ClickPoint read = win::ClickPointOf(win::ClickParam(at));
    EXPECT_EQ(read.x, at.x) << at.x << "," << at.y;
    EXPECT_EQ(read.y, at.y) << at.x << "," << at.y;
  }
}

TEST(ClickForm, ACoordinateOutOfRangeLeavesTheOtherAlone) {
  // What x becomes is left open. 70000 is 65536 + 4464 and does not fit in 16 bits, so its excess
  // must not spill into y.
  EXPECT_EQ(win::ClickPointOf(win::ClickParam({-1, 5})).y, 5);
  EXPECT_EQ(win::ClickPointOf(win::ClickParam({70000, 5})).y, 5);
}

// The table itself, each display's columns as written.
struct Row {
  win::Key key;
  // May be null for a row without a name; the name checks skip such rows.
  const char* name;
  // The spelling of each entry, not its value, so no terminal or window library header is needed
  // here. An entry of 0 becomes the text "0" and counts as no code.
  std::string curses, escape, sdl;
};
// The # operator takes its arguments unexpanded. The last parameter is unused but must be there to
// match the table's columns.
#define TEST_KEY_ROW(key, name, curses, escape, sdl, held) {win::key, name, #curses, #escape, #sdl},
const Row kRows[] = {ARVOS_DISPLAY_KEYS(TEST_KEY_ROW)};
#undef TEST_KEY_ROW

// Every key of the window system but the typed characters, which come as text.
const win::Key kKeys[] = {win::kKeyTab,  win::kKeyBackTab, win::kKeyEnter, win::kKeyEscape,    win::kKeySpace,
                          win::kKeyLeft, win::kKeyRight,   win::kKeyUp,    win::kKeyDown,      win::kKeyHome,
                          win::kKeyEnd,  win::kKeyBackspace, win::kKeyDelete, win::kKeyClearField};

TEST(KeyTable, EveryDisplayReadsEveryKey) {
  for (win::Key key : kKeys) {
    bool named = false, terminal = false, window = false;
    for (const Row& row : kRows) {
      if (row.key != key) continue;
      // Gathered over the rows of one key, since one row may give the name and another the code.
      named = named || row.name;
      terminal = terminal || row.curses != "0";
      window = window || row.sdl != "0";
    }
    EXPECT_TRUE(named) << "key " << key << " has no name for the answers";
    EXPECT_TRUE(terminal) << "key " << key << " cannot be typed in the terminal";
    EXPECT_TRUE(window) << "key " << key << " cannot be typed in the window";
  }
}

TEST(KeyTable, NamesAndCodesStandForOneKeyEach) {
  std::map<std::string, win::Key> names, terminal, escapes;
  for (const Row& row : kRows) {
    if (row.name) {
      // emplace leaves an existing entry alone and reports false, so a repeat fails even when it
      // stands for the same key. One key may still have several names.
      EXPECT_TRUE(names.emplace(row.name, row.key).second) << "name " << row.name << " twice";
    }
    if (row.curses != "0") {
      EXPECT_TRUE(terminal.emplace(row.curses, row.key).second) << row.curses << " twice";
    }
    if (row.escape != "0") {
      EXPECT_TRUE(escapes.emplace(row.escape, row.key).second) << row.escape << " twice";
    }
  }
}

TEST(KeyTable, AnAnswerNamesATableKeyOrACharacter) {
  struct Case {
    const char* name;
    bool known;
    win::Key key;
    char character;
  };
  // Case matters, so Tab is unknown, and alt+ takes exactly one character, so alt+ and alt+ab
  // fail.
  const Case cases[] = {
      {"tab", true, win::kKeyTab, 0},          {"shift+tab", true, win::kKeyBackTab, 0},
      {"esc", true, win::kKeyEscape, 0},       {"ctrl+u", true, win::kKeyClearField, 0},
      {"x", true, win::kKeyChar, 'x'},         {"alt+i", true, win::kKeyAltChar, 'i'},
      {"", false, {}, 0},                      {"Tab", false, {}, 0},
      {"alt+", false, {}, 0},                  {"alt+ab", false, {}, 0},
      {"f13", false, {}, 0},
  };
  for (const Case& c : cases) {
    // Starts at 1 to show that a named key sets it to 0.
    char character = 1;
    auto key = display::KeyNamed(c.name, &character);
    ASSERT_EQ(key.has_value(), c.known) << "'" << c.name << "'";
    if (!key) continue;
    EXPECT_EQ(*key, c.key) << c.name;
    EXPECT_EQ(character, c.character) << c.name;
  }
  // Covers names added to the table later without a new case above.
  for (const Row& row : kRows) {
    char character = 1;
    if (row.name) {
      EXPECT_EQ(display::KeyNamed(row.name, &character), row.key) << row.name;
    }
  }
}

}  // namespace
}  // namespace window_test
