// ARVOS_RECORD in the window, under a real X server: a person's run by mouse and keyboard is
// written as answers, and their headless replay makes the same host operations.
#include <algorithm>

#include "tests/gui/window_program.h"

namespace gui_test {
namespace {

using namespace testing_support;

// What a replay must repeat: every operation of the thread, without the queries that follow the
// pointer. Where a window is placed is the display's: the window lays dialogs out in its font's
// units, the headless display in its fixed ones, so the centring's pixels are left out.
TraceRows Operations(const TraceRows& trace, std::string_view thread) {
  TraceRows rows = RowsOf(WithoutOps(trace, kQueryOps), thread);
  std::erase_if(rows, [](const TraceRow& r) { return r.op == "PointerSet"; });
  for (TraceRow& r : rows)
    if (r.op == "WindowPlace" && r.args.size() >= 3) r.args[1] = r.args[2] = "(display)";
  return rows;
}

class GuiRecord : public WindowProgram {};

TEST_F(GuiRecord, PersonsRunRecordedAndReplayedHeadlessMakesTheSameOperations) {
  Watchdog watchdog(110);
  const std::string answers = host_ + "/answers.txt", recorded = host_ + "/recorded.trace";
  if (!Launch({{"ARVOS_TRACE", recorded}, {"ARVOS_RECORD", answers}})) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  auto installerReady = [&](const Shot& s) { return layout_.Active(s); };

  // About by its mnemonic, closed with Enter; the help field clicked and typed into; Install
  // with Enter from the field; Yes by its letter, the end box with Enter, Escape to end.
  Key("alt+a");
  WaitFor([&](const Shot& s) { return !layout_.Active(s); }, "the product information");
  Key("Return");
  WaitFor(installerReady, "the installer again");
  Click(layout_.Control(kFieldHelpDir));
  Key("ctrl+u");
  x_.Tool({"/usr/bin/xdotool", "type", "--delay", "20", "C:\\ARVOS"});
  Key("Return");
  WaitForBox(kQuestionGreen, "the question");
  Key("y");
  WaitForBox(kInformationBlue, "the end box");
  Key("Return");
  WaitFor([&](const Shot& s) { return layout_.Active(s) && s.Count(0, 0, s.width, s.height, kInformationBlue) < 100; },
          "the installer after the end box");
  Key("Escape");
  const Outcome& end = setup_->WaitFor(std::chrono::seconds(30));
  ASSERT_EQ(end.status, 0) << end.err;

  EXPECT_EQ(SplitLines(ReadFile(answers)), (std::vector<std::string>{"press:1008", "press:1", "type:1003:C:\\ARVOS",
                                                                     "press:1", "yes", "ok", "key:escape"}));

  const std::string replayed = host_ + "/replayed.trace";
  Outcome replay = RunProgram({Program()}, {{"ARVOS_DISPLAY", "headless"}, {"ARVOS_ROOT", host_ + "/replay"},
                                            {"ARVOS_TIMESCALE", "0"}, {"ARVOS_ANSWERS", "@" + answers},
                                            {"ARVOS_TRACE", replayed}, {"ARVOS_RECORD", ""}, {"DISPLAY", ""}});
  ASSERT_EQ(replay.status, 0) << replay.err;
  ExpectSameOperations(ReadTrace(recorded), ReadTrace(replayed), Operations);
}

}  // namespace
}  // namespace gui_test
