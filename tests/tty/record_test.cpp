// ARVOS_RECORD in the terminal: a person's run, driven by keys and clicks, is written as
// answers, and those answers replayed on the headless display make the same host operations.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sequence.h"
#include "tests/support/setup_program.h"
#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

using namespace testing_support;

// What a replay must repeat: every operation of the program's threads, without the queries that
// follow the pointer and the screen's own pace.
TraceRows Operations(const TraceRows& trace) {
  TraceRows rows = WithoutOps(trace, kQueryOps);
  std::erase_if(rows, [](const TraceRow& r) { return r.op == "PointerSet"; });
  return rows;
}

TraceRows OfThread(const TraceRows& trace, std::string_view thread) { return RowsOf(Operations(trace), thread); }

class TtyRecordTest : public TtyTest {};

TEST_F(TtyRecordTest, PersonsRunRecordedAndReplayedHeadlessMakesTheSameOperations) {
  const std::string answers = root_ + "/answers.txt", recorded = root_ + "/recorded.trace";
  ASSERT_TRUE(StartInstaller({"ARVOS_RECORD=" + answers, "ARVOS_TRACE=" + recorded}));
  PtyScreen& screen = *screen_;

  // About opened by a click, closed with Enter on its default button.
  ASSERT_TRUE(screen.Click(kAboutButton.row, kAboutButton.col + 2));
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); })) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitGone("[   OK   ]")) << screen.Dump();
  // A field typed into, with a correction; the check box set and cleared again.
  ASSERT_TRUE(screen.Click(kHelpField.row, kHelpField.col + 1));
  screen.Send("\x15");  // Ctrl+U
  screen.Type("C:\\ARVOSX");
  screen.Press(VTERM_KEY_BACKSPACE);
  ASSERT_TRUE(screen.WaitFor("[C:\\ARVOS_")) << screen.Dump();
  ASSERT_TRUE(screen.Click(kCheckBox.row, kCheckBox.col + 1));
  ASSERT_TRUE(screen.WaitFor("[x]")) << screen.Dump();
  ASSERT_TRUE(screen.Click(kCheckBox.row, kCheckBox.col + 1));
  ASSERT_TRUE(screen.WaitFor("[ ]")) << screen.Dump();
  // Install by its mnemonic, Yes by its, the end box with Enter, then Escape ends the dialog.
  screen.Alt('i');
  ASSERT_TRUE(screen.WaitFor("Continue?")) << screen.Dump();
  screen.Type("y");
  ASSERT_TRUE(screen.WaitFor("successfully installed")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitGone("successfully installed")) << screen.Dump();
  ASSERT_TRUE(screen.WaitUntil([&] { return FocusShown(screen) == "Cancel"; })) << screen.Dump();
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();

  // A person reads and edits it: one action a line, the typed text whole, no path of this machine.
  EXPECT_EQ(SplitLines(ReadFile(answers)),
            (std::vector<std::string>{"press:1008", "press:1", "type:1003:C:\\ARVOS", "check:1006",
                                      "uncheck:1006", "press:1", "yes", "ok", "key:escape"}));

  const std::string replayed = root_ + "/replayed.trace";
  Outcome replay = RunProgram({OVANI_SETUP},
                              {{"ARVOS_DISPLAY", "headless"}, {"ARVOS_ROOT", root_ + "/replay"},
                               {"ARVOS_TIMESCALE", "0"}, {"ARVOS_ANSWERS", "@" + answers},
                               {"ARVOS_SCREEN", std::to_string(kScreenCx) + "x" + std::to_string(kScreenCy)},
                               {"ARVOS_TRACE", replayed}, {"ARVOS_RECORD", ""}});
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(std::count_if(replay.transcript.begin(), replay.transcript.end(),
                          [](const std::string& line) { return line.find("could not be done") != std::string::npos ||
                                                               line.find("dropped") != std::string::npos; }),
            0)
      << replay.err;
  ExpectSameOperations(ReadTrace(recorded), ReadTrace(replayed), OfThread);
}

// Recorded into a FIFO, as a script that follows a person's run reads it: each action goes to
// the reader once, a field's text when it is done with, and the FIFO stays a FIFO.
TEST_F(TtyRecordTest, ARunRecordedIntoAFifoGivesEachActionOnce) {
  const std::string fifo = root_ + "/actions.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string heard;
  std::thread reader([&] {
    std::ifstream in(fifo);  // waits for the writer
    heard.assign(std::istreambuf_iterator<char>(in), {});
  });
  ASSERT_TRUE(StartInstaller({"ARVOS_RECORD=" + fifo}));
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(screen.Click(kHelpField.row, kHelpField.col + 1));
  screen.Send("\x15");  // Ctrl+U
  screen.Type("C:\\HELPX");
  screen.Press(VTERM_KEY_BACKSPACE);
  ASSERT_TRUE(screen.WaitFor("[C:\\HELP_")) << screen.Dump();
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
  reader.join();
  EXPECT_EQ(SplitLines(heard), (std::vector<std::string>{"type:1003:C:\\HELP", "key:escape"}));
  struct stat st {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace tty_test
