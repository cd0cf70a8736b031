// The headless display's actions as ARVOS_ANSWERS gives them: each word and its fields, the
// errors of actions that are not understood, the ";" list and the "@FILE" form.
#include "arvos/display/actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_host.h"

namespace {

using arvos::display::Action;
using Kind = Action::Kind;

// The tail of the message for an unknown word; each case puts the quoted item in front of it. The
// tests compare whole messages, so a word added to the parser's list, or a change in its order,
// must be made here too.
constexpr const char* kWordList =
    " is not an action (yes, no, ok, enter, press:ID, type:ID:TEXT, check:ID, uncheck:ID, key:NAME, close)";

// An action as one line, to compare whole lists at once.
std::string Described(const Action& a) {
  // Indexed by the numeric value of Action::Kind with no bounds check, so the names must stand in
  // the order of the enumerators, and a new kind needs its name here.
  static const char* const kNames[] = {"yes", "no", "ok", "enter", "press", "type", "check", "uncheck", "key",
                                       "close"};
  // The brackets make blanks and an empty text visible: "type:1003:  two  blanks" gives "type 1003
  // [  two  blanks]" and then the source in parentheses. A kind without a control or text shows 0
  // and [].
  return std::string(kNames[static_cast<int>(a.kind)]) + " " + std::to_string(a.control) + " [" + a.text + "] (" +
         a.source + ")";
}

TEST(ActionParseTest, UnderstoodActions) {
  struct Case {
    const char* text;
    const char* parsed;  // as Described
  };
  // Blanks around a word are dropped, from the recorded source as well (" no\t" gives "(no)"),
  // while those inside a typed text stay. 4294967295 is the largest 32-bit ID. The source keeps
  // its UTF-8 even where the text is converted to the code page.
  const Case cases[] = {
      {"yes", "yes 0 [] (yes)"},
      {" no\t", "no 0 [] (no)"},
      {"ok", "ok 0 [] (ok)"},
      {"enter", "enter 0 [] (enter)"},
      {"press:1008", "press 1008 [] (press:1008)"},
      {"check:1006", "check 1006 [] (check:1006)"},
      {"uncheck:1006", "uncheck 1006 [] (uncheck:1006)"},
      {"press:4294967295", "press 4294967295 [] (press:4294967295)"},
      {R"(type:1002:C:\OVANI)", R"(type 1002 [C:\OVANI] (type:1002:C:\OVANI))"},
      {"type:1002:C:\\A:B", "type 1002 [C:\\A:B] (type:1002:C:\\A:B)"},  // the text keeps its colons
      {"type:1002:", "type 1002 [] (type:1002:)"},                          // an empty text
      {"type:1003:  two  blanks", "type 1003 [  two  blanks] (type:1003:  two  blanks)"},
      {"key:tab", "key 0 [tab] (key:tab)"},
      {"key:alt+i", "key 0 [alt+i] (key:alt+i)"},
      {"key::", "key 0 [:] (key::)"},
      {"close", "close 0 [] (close)"},
      // Typed in UTF-8, used in the code page: "É" is 0x90, "é" 0x82.
      {"type:1002:C:\\CAFÉ", "type 1002 [C:\\CAF\x90] (type:1002:C:\\CAFÉ)"},
      {"key:é", "key 0 [\x82] (key:é)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled beforehand so that the last check can show that a successful parse leaves the
    // caller's string alone.
    std::string error = "untouched";
    auto action = arvos::display::ParseAction(c.text, &error);
    // Stops the test at the first refused case, because the next line dereferences the result.
    ASSERT_TRUE(action.has_value()) << error;
    EXPECT_EQ(Described(*action), c.parsed);
    EXPECT_EQ(error, "untouched");
  }
}

TEST(ActionParseTest, ActionsNotUnderstood) {
  struct Case {
    const char* text;
    std::string error;
  };
  // There are three kinds of refusal: an unknown word gets the full list, a known word in the
  // wrong form gets its own form, and a text that cannot be converted names the code page.
  // 4294967296 is one past the largest ID. "type:1002" fails for want of its second colon, though
  // "type:1002:" is a valid empty text. A lone byte 0xE9 is not valid UTF-8 and gets the code page
  // message too.
  const Case cases[] = {
      {"", std::string("''") + kWordList},
      {"YES", std::string("'YES'") + kWordList},  // words are lower case
      {"pressed:1", std::string("'pressed:1'") + kWordList},
      {"yes:1", "'yes:1' is not yes"},
      {"close:now", "'close:now' is not close"},
      {"press", "'press' is not press:ID"},
      {"press:", "'press:' is not press:ID"},
      {"press:x1", "'press:x1' is not press:ID"},
      {"press:-1", "'press:-1' is not press:ID"},
      {"press:4294967296", "'press:4294967296' is not press:ID"},
      {"press:1:2", "'press:1:2' is not press:ID"},
      {"check:1006 x", "'check:1006 x' is not check:ID"},
      {"type:1002", "'type:1002' is not type:ID:TEXT"},
      {"type::C:", "'type::C:' is not type:ID:TEXT"},
      {"key:", "'key:' is not key:NAME"},
      {"type:1002:caf€", "'type:1002:caf€' holds a character that code page 850 does not have"},
      {"type:1002:caf\xe9", "'type:1002:caf\xe9' holds a character that code page 850 does not have"},
      {"key:€", "'key:€' holds a character that code page 850 does not have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(arvos::display::ParseAction(c.text, &error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

class ActionListTest : public testing_support::TempHost {};

TEST_F(ActionListTest, ListsAndFiles) {
  // Mixes the line forms a file may have: a CR LF ending, an empty line, blanks around an action,
  // an unknown word between good ones, and a last line without a newline.
  std::string file = WriteFile(root_ + "/answers.txt",
                               "yes\r\n"
                               "\n"
                               "type:1002:C:\\DIR;WITH;SEMICOLONS\n"
                               "   press:1   \n"
                               "bogus\n"
                               "close");
  // Over the bound by one line: the whole file is refused, not its first megabyte used.
  std::string large;
  // The "<=" makes 262145 lines of 4 bytes, 1048580 in all, which is 4 bytes over 1 MiB (1048576).
  for (int i = 0; i <= (1 << 20) / 4; ++i) large += "yes\n";
  const std::string largeFile = WriteFile(root_ + "/large.txt", large);
  struct Case {
    const char* name;
    std::string setting;
    std::vector<std::string> actions;  // as Described
    std::vector<std::string> errors;
  };
  // An item that is not understood adds an error but does not stop those after it: "close" still
  // follows "bogus". A file that is refused as a whole yields no actions and one error. /dev/zero
  // has no end, so that case finishes only if reading stops at the bound.
  const Case cases[] = {
      {"separated by semicolons, empty items skipped",
       "yes;;press:1; ;bogus;close",
       {"yes 0 [] (yes)", "press 1 [] (press:1)", "close 0 [] (close)"},
       {std::string("'bogus'") + kWordList}},
      {"a semicolon ends a typed text in the list", "type:1:a;b", {"type 1 [a] (type:1:a)"},
       {std::string("'b'") + kWordList}},
      {"one action a line in a file, semicolons kept",
       "@" + file,
       {"yes 0 [] (yes)", "type 1002 [C:\\DIR;WITH;SEMICOLONS] (type:1002:C:\\DIR;WITH;SEMICOLONS)",
        "press 1 [] (press:1)", "close 0 [] (close)"},
       {std::string("'bogus'") + kWordList}},
      {"a file that cannot be read", "@" + root_ + "/none.txt", {},
       {"cannot read the actions file " + root_ + "/none.txt"}},
      {"a folder", "@" + root_, {}, {"the actions file " + root_ + " is a folder; no actions taken from it"}},
      {"a file over 1 MiB", "@" + largeFile, {},
       {"the actions file " + largeFile + " is larger than 1 MiB; no actions taken from it"}},
      {"a device that never ends", "@/dev/zero", {},
       {"the actions file /dev/zero is larger than 1 MiB; no actions taken from it"}},
      {"nothing", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> errors;
    std::vector<std::string> actions;
    for (const Action& a : arvos::display::ParseActions(c.setting, &errors)) actions.push_back(Described(a));
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(errors, c.errors);
  }
}

// A FIFO is read to its end, as a script feeding the answers writes them; one whose writer
// holds it open without writing is given up after a while, said, and no action is taken.
TEST_F(ActionListTest, AFifoIsReadToItsEndOrGivenUpWhenItsWriterIsSilent) {
  // The limit must stay well above the 10 seconds that the silent writer's pass is expected to
  // take.
  testing_support::Watchdog watchdog(60);
  const std::string fifo = root_ + "/answers.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (bool writes : {true, false}) {
    SCOPED_TRACE(writes ? "a writer that writes" : "a silent writer");
    // Tells the silent writer that parsing is over, so that it holds the FIFO open for the whole
    // of the reader's wait.
    std::promise<void> parsed;
    // The writer needs its own thread: opening a FIFO blocks until the other end is opened too,
    // and ParseActions is the reader on this one.
    std::thread writer([&, done = parsed.get_future()] {
      std::ofstream out(fifo);  // waits for the reader
      // After writing, the lambda returns and closes the stream, which gives the reader its end of
      // file. The silent branch keeps it open, so the reader sees neither data nor an end.
      if (writes) out << "yes\npress:1\n" << std::flush;
      else done.wait();
    });
    std::vector<std::string> errors, actions;
    for (const Action& a : arvos::display::ParseActions("@" + fifo, &errors)) actions.push_back(Described(a));
    // Must come before the join: the silent writer waits for this, and joining first would block
    // forever.
    parsed.set_value();
    // Closes this pass's writing end before the next pass opens the same FIFO; destroying a thread
    // that was not joined would end the program.
    writer.join();
    if (writes) {
      EXPECT_EQ(actions, (std::vector<std::string>{"yes 0 [] (yes)", "press 1 [] (press:1)"}));
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_TRUE(actions.empty());
      EXPECT_EQ(errors, (std::vector<std::string>{"the actions file " + fifo +
                                                  " gave nothing for 10 seconds and did not end (a FIFO whose "
                                                  "writer does not write?); no actions taken from it"}));
    }
  }
}

}  // namespace
