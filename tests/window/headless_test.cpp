// The headless display against the real window system: its transcript on stderr and its
// actions from ARVOS_ANSWERS, applied in order once the application waits for input, and the
// defaults it gives when they run out. Each test starts a display of its own with its actions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "arvos/window/message_box.h"
#include "boundary/boundary.h"
#include "tests/support/child_process.h"
#include "tests/support/sequence.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

using testing::internal::CaptureStderr;
using testing_support::SameLines;
using testing_support::SplitLines;
using testing::internal::GetCapturedStderr;

// Real dialogs and message boxes run here while the headless display, opened with a test's
// answers, plays the person at the keyboard. A Script callback sees the dialog's messages, counts
// them or acts on them, and returns nullopt for those it leaves to their normal course. Where the
// transcript matters, stderr is captured before the dialog or box appears and compared as a list
// of lines, so the order of events is checked along with the results. Values recorded in the
// callbacks are examined after DialogProcess has returned.
class HeadlessTest : public WindowTest {};

TEST_F(HeadlessTest, DefaultsWhenActionsRunOut) {
  ASSERT_TRUE(OpenWindowSystem());
  // The bound on pointer queries further down counts on three ticks of 100 ms taking about 300 ms,
  // so the time scale is fixed here.
  SetSetting("ARVOS_TIMESCALE", "1");
  std::uint32_t answer = 0;
  // The snapshot starts at -1 so that a third tick that never came cannot pass for zero close
  // requests.
  int ticks = 0, closes = 0, closesWhileTimerRan = -1, queriesWhileTimerRan = 0;
  bool timerRuns = false;
  Script script;
  script.handsOff = false;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    switch (message) {
      case kMsgStart:
        // The box is answered inside this handler, before the timer starts, so the two phases do
        // not overlap. With no actions given the display takes the box's default, and kDefault2
        // makes that the second button, NO.
        answer = MessageBox(kDesktop, dialog, "Continue?", "Ovani", 0,
                            win::box::kYesNo | win::box::kIconWarning | win::box::kDefault2);
        timerRuns = TimerStart(dialog, 1, 100);
        return 0;
      case kMsgTimer:
        // The third tick stops the timer and records the close requests so far. Only from then on
        // may the default close request come.
        if (++ticks == 3) {
          TimerStop(dialog, 1);
          timerRuns = false;
          closesWhileTimerRan = closes;
        }
        return 0;
      case kMsgPointerQuery:
        if (timerRuns) ++queriesWhileTimerRan;
        return std::nullopt;
      case kMsgClose: ++closes; return std::nullopt;
      default: return std::nullopt;
    }
  };
  CaptureStderr();
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(MessagePost(dialog, kMsgStart, 0, 0));
  // The script leaves the close request unanswered, and its normal course ends the dialog with 2.
  EXPECT_EQ(DialogProcess(dialog), 2u);
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  EXPECT_EQ(answer, win::kAnswerNo);
  EXPECT_EQ(closesWhileTimerRan, 0);  // no close request while a timer is pending
  EXPECT_EQ(closes, 1);
  // A look every 10 ms asks about 30 times in these 300 ms; a display that started its next
  // look whenever its own question woke the application asked thousands of times.
  EXPECT_LT(queriesWhileTimerRan, 300);
  // The star marks the default button, the one the next line reports as taken. The %0 stays in the
  // title because this script never sets another.
  EXPECT_TRUE(SameLines(lines, {
      R"(dialog 6000 "%0 - Installation" shown)",
      R"(box "Ovani" warning: "Continue?" [YES] [NO*])",
      "default: box answered NO",
      "default: close request",
      R"(dialog 6000 "%0 - Installation" dismissed (2))",
  }));
}

TEST_F(HeadlessTest, ActionsAppliedInOrderOnceTheApplicationWaits) {
  // The box exists only after press:1008 has been handled, and key:escape must wait until it
  // is answered: each action is applied when the application is ready for it.
  const std::string answers = R"(type:1002:C:\OVANI;key:\;key:tab;)"
                              "check:1006;check:1006;uncheck:1006;check:1006;press:1008;yes;key:escape;close";
  ASSERT_TRUE(OpenWindowSystem(answers));
  std::vector<MessageParam> commands;
  int clicks = 0;
  std::uint32_t answer = 0;
  std::uint32_t focusAtBox = 0;
  int closes = 0;
  Script script;
  script.handsOff = false;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
    switch (message) {
      case kMsgCreate:
        // As the installer does while it works: Close disabled in the system menu.
        MenuSetItemAttr(ControlWindow(dialog, win::kSystemMenuId), win::kCloseItemId, true, win::kItemDisabled,
                        win::kItemDisabled);
        return 0;
      case kMsgCommand:
        // Recorded before the box opens, so 1008 comes first in the list whatever happens while
        // the box is up.
        commands.push_back(p1);
        if (p1 == 1008) {
          // Read before the box opens, while the focus is still in the dialog. It shows that
          // press:1008 moved the focus to the button, although key:tab had moved it elsewhere
          // before.
          focusAtBox = FocusId(dialog);
          // The default is NO while the action says yes, so a YES here can only come from the
          // action and not from the fallback.
          answer = MessageBox(kDesktop, dialog, "Show the product information?", "Ovani", 0,
                              win::box::kYesNo | win::box::kIconQuestion | win::box::kDefault2);
        }
        return 0;
      case kMsgClose: ++closes; return std::nullopt;
      case win::msg::kMouse: ++clicks; return std::nullopt;
      default: return std::nullopt;
    }
  };
  CaptureStderr();
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(DialogProcess(dialog), 2u);
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  // The transcript doubles the backslash of a quoted text but leaves the action's own line as it
  // was written. The change made by type: gets a text line; the character typed by the key after
  // it gets none.
  EXPECT_TRUE(SameLines(lines, {
      R"(dialog 6000 "%0 - Installation" shown)",
      R"(action type:1002:C:\OVANI)",
      R"(text 6000.1002 "C:\\OVANI")",
      R"(action key:\)",
      "action key:tab",
      "action check:1006",
      "action check:1006",
      "action uncheck:1006",
      "action check:1006",
      "action press:1008",
      R"(box "Ovani" question: "Show the product information?" [YES] [NO*])",
      "box answered YES",
      "action key:escape",
      "action close",
      R"(dialog 6000 "%0 - Installation" dismissed (2))",
  }));
  // The key typed after type: lands after the text, as a person's would.
  EXPECT_EQ(TextOf(dialog, 1002), R"(C:\OVANI\)");
  // The dialog is dismissed but not yet destroyed, so its controls can still be asked.
  EXPECT_TRUE(ControlQueryCheck(dialog, 1006));
  // The four are the first check, the uncheck, the check after it and the press of 1008; the
  // second check:1006 adds none.
  EXPECT_EQ(clicks, 4);  // a check box already as asked is not clicked
  EXPECT_EQ(focusAtBox, 1008u);
  // Both key:escape and close were applied, yet there is one command 2 and one close request: the
  // dialog was still there for close after the escape.
  EXPECT_EQ(commands, (std::vector<MessageParam>{1008, 2}));
  EXPECT_EQ(answer, win::kAnswerYes);
  EXPECT_EQ(closes, 1);
}

TEST_F(HeadlessTest, CloseActionArrivesWhateverTheMenuSaysAndBadActionsAreReported) {
  // Capture starts before the window system opens, because frobnicate:1 is reported ahead of any
  // dialog.
  CaptureStderr();
  bool opened = OpenWindowSystem("frobnicate:1;key:nonsense;press:4242;close");
  // A failed assertion leaves the test at once, so the capture is ended first; otherwise it would
  // stay active beyond this test.
  if (!opened) GetCapturedStderr();
  ASSERT_TRUE(opened);
  int closes = 0;
  Script script;
  script.handsOff = false;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    if (message == kMsgCreate)
      MenuSetItemAttr(ControlWindow(dialog, win::kSystemMenuId), win::kCloseItemId, true, win::kItemDisabled,
                      win::kItemDisabled);
    // Only counts; the nullopt below lets the request go on to end the dialog.
    if (message == kMsgClose) ++closes;
    return std::nullopt;
  };
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(DialogProcess(dialog), 2u);
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  EXPECT_EQ(closes, 1);
  // Two kinds of bad action are told apart. frobnicate:1 is not an action at all, so it is
  // reported when the setting is read and gets no action line. key:nonsense and press:4242 are
  // well formed and fail only when applied, each with a second line saying so. Neither kind stops
  // the actions that follow.
  EXPECT_TRUE(SameLines(lines, {
      "arvos: ARVOS_ANSWERS: 'frobnicate:1' is not an action (yes, no, ok, enter, press:ID, type:ID:TEXT, "
      "check:ID, uncheck:ID, key:NAME, close)",
      R"(dialog 6000 "%0 - Installation" shown)",
      "action key:nonsense",
      "action key:nonsense could not be done",
      "action press:4242",
      "action press:4242 could not be done",
      "action close",
      R"(dialog 6000 "%0 - Installation" dismissed (2))",
  }));
}

TEST_F(HeadlessTest, NoActionWhileThePointerIsTheWaitPointer) {
  // First the dialog answers the pointer query with the wait pointer four times; then the
  // system pointer is the wait pointer for twenty timer ticks.
  ASSERT_TRUE(OpenWindowSystem("press:1008;press:1"));
  int queries = 0, queriesAtFirstPress = 0, ticks = 0, ticksAtSecondPress = 0;
  MessageParam firstQueryControl = 0;
  Script script;
  script.handsOff = false;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
    switch (message) {
      case kMsgPointerQuery:
        // The first query's parameter is kept to be compared with the handle of control 1002 at
        // the end.
        if (++queries == 1) firstQueryControl = p1;
        // Queries 1 to 4 answer with the wait pointer and the fifth is left alone, so press:1008
        // may go out at the fifth and no sooner.
        return queries < 5 ? Reply(kSystemPointerWait) : std::nullopt;
      case kMsgCommand:
        if (p1 == 1008) {
          queriesAtFirstPress = queries;
          // From here the waiting comes from the system pointer and no longer from the dialog's
          // answer. It is set before this handler returns, since press:1 could otherwise go out as
          // soon as the dialog is idle.
          PointerSet(PointerQuerySystem(kSystemPointerWait));
          TimerStart(dialog, 1, 0);
        } else {
          ticksAtSecondPress = ticks;
          // The command's number becomes the dialog's result, so press:1 makes DialogProcess
          // return 1.
          DialogDismiss(dialog, p1);
        }
        return 0;
      case kMsgTimer:
        // The timer stops in the same tick that brings back the arrow, so ticks stays at 20 and
        // the second press can be checked against an exact number.
        if (++ticks == 20) {
          TimerStop(dialog, 1);
          PointerSet(PointerQuerySystem(kSystemPointerArrow));
        }
        return 0;
      default: return std::nullopt;
    }
  };
  CaptureStderr();
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(DialogProcess(dialog), 1u);
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  EXPECT_EQ(queriesAtFirstPress, 5);
  EXPECT_EQ(firstQueryControl, ControlWindow(dialog, 1002));  // the control the pointer rests over: the focus
  EXPECT_EQ(ticksAtSecondPress, 20);
  EXPECT_TRUE(SameLines(lines, {
      R"(dialog 6000 "%0 - Installation" shown)",
      "action press:1008",
      "action press:1",
      R"(dialog 6000 "%0 - Installation" dismissed (1))",
  }));
}

TEST_F(HeadlessTest, BoxAnswerWaitsForABoxOnItsWayFromAnotherThread) {
  // The dialog idles with "yes" pending while a worker, its window system open, is still at
  // work before it shows its box: however long that work takes, the answer waits for the box.
  ASSERT_TRUE(OpenWindowSystem("yes"));
  // Written by the worker and read by the test's thread.
  std::atomic<std::uint32_t> answer{0};
  std::latch opened(1);
  std::thread worker;
  Script script;
  script.handsOff = false;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    if (message == kMsgStart) {
      // The handle is captured by value because it is a parameter of the callback, which may have
      // returned while the worker still runs. The variables captured by reference outlive the
      // worker, as it is joined before the test ends.
      worker = std::thread([&, dialog] {
        // Lives until the worker's function ends. This second window system is the sign that a box
        // may still come, which keeps the pending yes from being dropped.
        ThreadWindowSystem windowSystem;
        opened.count_down();
        // Leaves the dialog idle for a while with the answer pending, so a display that gave up
        // early would be caught.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        answer = MessageBox(kDesktop, dialog, "Unable to register Calendar class.  Continue?", "Ovani", 0,
                            win::box::kYesNo | win::box::kIconError | win::box::kDefault2 | win::box::kMovable);
      });
      // Holds the dialog's thread in its handler until the worker's window system is open. Without
      // it the dialog could go idle first and yes would be dropped, as in the next test.
      opened.wait();
    }
    return std::nullopt;
  };
  CaptureStderr();
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(MessagePost(dialog, kMsgStart, 0, 0));
  // Ends by the default close request once the box is answered and the dialog idles.
  EXPECT_EQ(DialogProcess(dialog), 2u);
  // Comes before the answer is read and the capture ends, so nothing the worker causes can be
  // missed.
  worker.join();
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  EXPECT_EQ(answer, win::kAnswerYes);
  EXPECT_TRUE(SameLines(lines, {
      R"(dialog 6000 "%0 - Installation" shown)",
      R"(box "Ovani" error: "Unable to register Calendar class.  Continue?" [YES] [NO*])",
      "box answered YES",
      "default: close request",
      R"(dialog 6000 "%0 - Installation" dismissed (2))",
  }));
}

TEST_F(HeadlessTest, BoxAnswerWithNothingAtWorkIsDropped) {
  // Only the dialog's thread has a window system, and it waits: no box can come.
  ASSERT_TRUE(OpenWindowSystem("yes"));
  Script script;
  script.handsOff = false;
  CaptureStderr();
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  // Once yes is dropped no actions are left, so the default close request ends the dialog.
  EXPECT_EQ(DialogProcess(dialog), 2u);
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  EXPECT_TRUE(SameLines(lines, {
      R"(dialog 6000 "%0 - Installation" shown)",
      "action yes found no message box; dropped",
      "default: close request",
      R"(dialog 6000 "%0 - Installation" dismissed (2))",
  }));
}

TEST_F(HeadlessTest, EachDisplayOfTheProcessTakesItsOwnAnswers) {
  Script script;
  script.handsOff = false;
  ASSERT_TRUE(OpenWindowSystem("key:escape"));
  WindowHandle first = LoadTemplate(kSmallDialog, script);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(DialogProcess(first), 2u);
  WindowDestroy(first);
  // The first window system is closed by hand, queue before anchor, so that the next
  // OpenWindowSystem starts a new display with its own setting. Both members go to zero because
  // their handles are no longer held.
  QueueDestroy(queue_);
  WindowTerminate(anchor_);
  queue_ = 0;
  anchor_ = 0;

  ASSERT_TRUE(OpenWindowSystem("press:1"));
  WindowHandle second = LoadTemplate(kSmallDialog, script);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(DialogProcess(second), 1u);  // not the first display's default close request
}

TEST_F(HeadlessTest, EveryButtonSetStyleAndAnswerInTranscriptAndTrace) {
  struct Case {
    const char* name;
    const char* text;
    std::uint32_t boxId;
    std::uint32_t style;
    std::uint32_t answer;
    std::vector<std::string> transcript;  // after the box's own line
    const char* box;                      // the box's line, after its caption
    // The words also name what a style leaves out: kOk with only an information icon is traced
    // with DEFAULT1, and a style without an icon with NOICON.
    const char* words;                    // the style words of the trace
  };
  namespace box = win::box;
  // The rows share one list of five answers and use it in order. The first four boxes take no,
  // yes, ok and enter; the last yes meets a box with only OK and is used up there; the final two
  // rows find nothing left. Adding or moving a row therefore shifts the answers of the rows after
  // it.
  const Case cases[] = {
      {"yes and no, question, first default: no", "About to install Ovani.\r\rContinue?", 0,
       box::kYesNo | box::kIconQuestion | box::kDefault1 | box::kMovable | box::kApplicationModal, win::kAnswerNo,
       {"box answered NO"}, R"(question: "About to install Ovani.\r\rContinue?" [YES*] [NO])",
       "YESNO|QUESTION|DEFAULT1|MOVABLE|APPLMODAL"},
      {"yes and no, warning, second default: yes", "Continue?", 0,
       box::kYesNo | box::kIconWarning | box::kDefault2 | box::kMovable, win::kAnswerYes, {"box answered YES"},
       R"(warning: "Continue?" [YES] [NO*])", "YESNO|WARNING|DEFAULT2|MOVABLE"},
      {"OK, information: ok", "Successfully installed.", 0, box::kOk | box::kIconInformation, win::kAnswerOk,
       {"box answered OK"}, R"(information: "Successfully installed." [OK*])", "OK|INFORMATION|DEFAULT1"},
      {"Enter, error, box id 20: enter", "Ovani is protected by copyright.", 20,
       box::kEnter | box::kIconError | box::kMovable, win::kAnswerEnter, {"box answered ENTER"},
       R"(error: "Ovani is protected by copyright." [ENTER*] id 20)", "ENTER|ERROR|DEFAULT1|MOVABLE"},
      {"an answer that is no button of the box", "Done.", 0, box::kOk | box::kIconNone, win::kAnswerOk,
       {"action yes is not a button of this box; its default is taken", "default: box answered OK"},
       R"(no icon: "Done." [OK*])", "OK|NOICON|DEFAULT1"},
      {"second default of a one-button box, actions run out", "Path 'Q:' is not valid.", 0,
       box::kEnter | box::kDefault2, win::kAnswerEnter, {"default: box answered ENTER"},
       R"(no icon: "Path 'Q:' is not valid." [ENTER*])", "ENTER|NOICON|DEFAULT2"},
      {"yes and no, second default, actions run out", "Delete?", 0, box::kYesNo | box::kDefault2, win::kAnswerNo,
       {"default: box answered NO"}, R"(no icon: "Delete?" [YES] [NO*])", "YESNO|NOICON|DEFAULT2"},
  };
  ASSERT_TRUE(OpenWindowSystem("no;yes;ok;enter;yes"));
  EnableTrace();
  testing_support::Steps traced;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row captures its own lines, while the trace grows over the whole loop and is compared
    // once at the end.
    CaptureStderr();
    std::uint32_t answer = MessageBox(kDesktop, 0, c.text, "Ovani - Installation", c.boxId, c.style);
    std::vector<std::string> lines = SplitLines(GetCapturedStderr());
    EXPECT_EQ(answer, c.answer);
    std::vector<std::string> expected = {std::string(R"(box "Ovani - Installation" )") + c.box};
    expected.insert(expected.end(), c.transcript.begin(), c.transcript.end());
    EXPECT_TRUE(SameLines(lines, expected));
    // The trace is expected to hold the text as passed, with real carriage returns, where the
    // transcript writes them as \r.
    traced.push_back({"MessageBox", {"Ovani - Installation", c.text, c.words, std::to_string(c.boxId)},
                      win::AnswerName(win::Answer(c.answer)), "main"});
  }
  EXPECT_TRUE(testing_support::SameSteps(testing_support::OfOp(Trace(), "MessageBox"), traced));
}

TEST_F(HeadlessTest, TextChangesOfVisibleDialogsOnly) {
  ASSERT_TRUE(OpenWindowSystem());
  Script script;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    if (message == kMsgCreate) {
      // Still hidden: nobody sees these.
      ControlSetText(dialog, 1007, "Loading...");
      WindowSetText(dialog, "Ovani - Installation");
    }
    if (message == kMsgStart) {
      ControlSetText(dialog, 1007, "Copying OVANI.DLL and OVANI.HLP...");
      WindowSetText(dialog, "Ovani - Setup");
      // The dialog's thread is blocked in join meanwhile, so the worker's change has to finish
      // without that thread handling messages. Joining at once also fixes the place of its line,
      // between the title and the box.
      std::thread([dialog] { ControlSetText(dialog, 1007, "From the worker\r\rsecond paragraph"); }).join();
      MessageBox(kDesktop, dialog, "Done.", "Ovani", 0, win::box::kOk);
      DialogDismiss(dialog, 1);
      return 0;
    }
    return std::nullopt;
  };
  CaptureStderr();
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(MessagePost(dialog, kMsgStart, 0, 0));
  EXPECT_EQ(DialogProcess(dialog), 1u);
  // The dialog is hidden again but still exists. The capture ends only after this call, so a line
  // written for it would be noticed.
  ControlSetText(dialog, 1007, "Hidden again.");
  std::vector<std::string> lines = SplitLines(GetCapturedStderr());

  // The first line carries the title set while the dialog was hidden, the last one the title set
  // later: each line shows the title in force when it is written.
  EXPECT_TRUE(SameLines(lines, {
      R"(dialog 6000 "Ovani - Installation" shown)",
      R"(text 6000.1007 "Copying OVANI.DLL and OVANI.HLP...")",
      R"(title 6000 "Ovani - Setup")",
      R"(text 6000.1007 "From the worker\r\rsecond paragraph")",
      R"(box "Ovani" no icon: "Done." [OK*])",
      "default: box answered OK",
      R"(dialog 6000 "Ovani - Setup" dismissed (1))",
  }));
}

}  // namespace
}  // namespace window_test
