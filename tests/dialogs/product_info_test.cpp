// The product information window, end to end through the real program: the logo display time
// read from the profile at start and on About, what closes the window and what does not, the
// licence notice, the timer that closes the window while the notice stays open, and the logo
// area when the bitmap does or does not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

const Step kTimer = {"TimerStart", {"*", "0x7fff", "*"}, "1"};

// The first row after `from` that loads a product information window, and the rows up to it.
std::optional<std::size_t> InfoLoad(const TraceRows& rows, std::size_t from = 0) {
  return FindStep(rows, {"DialogLoad", {"0x1", "*", "0", "6001"}}, from);
}

// ---------------------------------------------------------------------------------------------

class ProductInfoDisplayTime : public SetupProgram {};

struct DisplayTimeCase {
  const char* name;
  const char* value;  // of ZL_ControlPanel:LogoDisplayTime; none when null
  const char* read;   // as ProfileQueryInt answers it
  bool shownAtStart;
};

// Start: shown for the profile's time, or not at all for 0 or less. About: shown, with no timer,
// until OK, whatever the time (with no time scale a timer would close it at once).
TEST_F(ProductInfoDisplayTime, StartShowsForTheProfileTimeAboutStaysUntilClosed) {
  const DisplayTimeCase cases[] = {
      {"no value: 2000 ms", nullptr, "2000", true},
      {"1500 ms", "1500", "1500", true},
      {"0: not shown at start", "0", "0", false},
      {"negative: not shown at start", "-5", "-5", false},
  };
  for (const DisplayTimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.value) SetProfile("ZL_ControlPanel", "LogoDisplayTime", c.value);
    Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", "press:1008;press:1"}});
    EXPECT_EQ(o.status, 0);
    TraceRows main = RowsOf(o.trace, "main");
    const Step read = {"ProfileQueryInt", {"ZL_ControlPanel", "LogoDisplayTime", "2000"}, c.read};
    auto startRead = FindStep(main, read);
    ASSERT_TRUE(startRead);
    auto startLoad = InfoLoad(main, *startRead);
    ASSERT_TRUE(startLoad);
    TraceRows start = Part(main, *startRead, *startLoad + 1);
    if (c.shownAtStart) {
      EXPECT_TRUE(StepsInOrder(start, {read,
                                      {"TimerStart", {"*", "0x7fff", c.read}, "1"},
                                      {"WindowPlace", {"*", "276", "246", "0xf"}, "1"},
                                      {"DialogLoad", {"0x1", "0x0", "0", "6001"}}}));
      EXPECT_TRUE(SameLines(Part(o.transcript, 0, 3), {kInfoShown, kInfoDismissed, kDialogShown}));
    } else {
      // Destroyed while it was being created: the modal run returns at once.
      EXPECT_TRUE(SameSteps(
          start,
          {read, {"WindowDestroy", {"*"}, "1"}, {"DialogLoad", {"0x1", "0x0", "0", "6001"}, "0x0"}}));
      EXPECT_TRUE(StepsInOrder(main, {{"DialogLoad", {"0x1", "0x0", "0", "6001"}, "0x0"},
                                     {"DialogProcess", {"0x0"}, "0"},
                                     {"DialogLoad", {"0x1", "0x0", "0", "6000"}}}));
      ASSERT_FALSE(o.transcript.empty());
      EXPECT_EQ(o.transcript.front(), kDialogShown);
    }
    // About: owned by the installer dialog, no timer, closed by OK only.
    auto dialogLoad = FindStep(main, {"DialogLoad", {"0x1", "0x0", "0", "6000"}});
    ASSERT_TRUE(dialogLoad);
    const std::string dialog = main[*dialogLoad].result;
    auto aboutLoad = FindStep(main, {"DialogLoad", {"0x1", dialog, "0", "6001"}}, *dialogLoad);
    ASSERT_TRUE(aboutLoad);
    auto aboutRead = FindStep(main, read, *dialogLoad);
    ASSERT_TRUE(aboutRead);
    EXPECT_FALSE(FindStep(Part(main, *aboutRead), kTimer));
    EXPECT_TRUE(LinesInOrder(o.transcript, {kDialogShown, "action press:1008", kInfoShown, "action press:1",
                                            kInfoDismissed, DialogDismissed(2)}));
  }
}

// ---------------------------------------------------------------------------------------------

class ProductInfoInput : public SetupProgram {};

struct InputCase {
  const char* name;
  const char* answers;  // on the window opened by About
  const char* closedBy;
};

TEST_F(ProductInfoInput, OnlyOkAndTheCloseRequestCloseIt) {
  const InputCase cases[] = {
      {"OK", "press:1", "press:1"},
      {"close request", "close", "close"},
      {"Escape (the cancel command) is ignored", "key:escape;press:1", "press:1"},
      {"the licence notice leaves it open", "press:1011;enter;press:1", "press:1"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", std::string("press:1008;") + c.answers}});
    EXPECT_EQ(o.status, 0);
    auto about = FindLine(o.transcript, "action press:1008");
    ASSERT_TRUE(about);
    auto dismissed = FindLine(o.transcript, kInfoDismissed, *about);
    ASSERT_TRUE(dismissed) << "the window was never closed";
    EXPECT_EQ(o.transcript[*dismissed - 1], std::string("action ") + c.closedBy) << "closed by another action";
    EXPECT_EQ(o.transcript.back(), DialogDismissed(2));
    TraceRows main = RowsOf(o.trace, "main");
    auto dialogLoad = FindStep(main, {"DialogLoad", {"*", "*", "*", "6000"}});
    ASSERT_TRUE(dialogLoad);
    auto aboutLoad = InfoLoad(main, *dialogLoad);
    ASSERT_TRUE(aboutLoad);
    EXPECT_TRUE(StepsInOrder(Part(main, *aboutLoad), {{"DialogDismiss", {"*", "1"}, "1"},
                                                     {"DialogProcess", {"*"}, "1"},
                                                     {"WindowDestroy", {"*"}, "1"}}));
  }
}

// ---------------------------------------------------------------------------------------------

class ProductInfoLicence : public SetupProgram {};

TEST_F(ProductInfoLicence, NoticeOpensInItsOwnBoxAnyNumberOfTimes) {
  Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", "press:1008;press:1011;enter;press:1011;enter;press:1"}});
  EXPECT_EQ(o.status, 0);
  TraceRows boxes = OfOp(RowsOf(o.trace, "main"), "MessageBox");
  ASSERT_EQ(boxes.size(), 2u);
  for (const TraceRow& box : boxes) {
    ASSERT_EQ(box.args.size(), 4u);
    EXPECT_EQ(box.args[2], "ENTER|NOICON|DEFAULT1|MOVABLE|APPLMODAL");
    EXPECT_EQ(box.args[3], "20");
    EXPECT_EQ(box.result, "ENTER");
    EXPECT_EQ(box.args[1], boxes[0].args[1]);
  }
  // A copyright line, a grant of licence, a credit and the version, between empty lines.
  const std::string& notice = boxes[0].args[1];
  EXPECT_EQ(notice.size(), 448u);
  std::vector<std::string> paragraphs;
  for (std::size_t from = 0;;) {
    std::size_t gap = notice.find("\n\n", from);
    paragraphs.push_back(notice.substr(from, gap == std::string::npos ? std::string::npos : gap - from));
    if (gap == std::string::npos) break;
    from = gap + 2;
  }
  ASSERT_EQ(paragraphs.size(), 4u);
  EXPECT_NE(paragraphs[0].find("Copyright"), std::string::npos);
  EXPECT_NE(paragraphs[3].find("3.0m"), std::string::npos);
  EXPECT_TRUE(LinesInOrder(
      o.transcript, {kInfoShown, "action press:1011", "box {...} no icon: {...} [ENTER*] id 20", "box answered ENTER",
                     "action press:1011", "box answered ENTER", "action press:1", kInfoDismissed}));
}

// ---------------------------------------------------------------------------------------------

class ProductInfoLogo : public SetupProgram {};

// The logo area turns from text into a bitmap display: the text kind bit cleared, the bitmap
// kind bit set, every other bit kept. Without the bitmap nothing of it changes, and the window
// is still centred and shown.
TEST_F(ProductInfoLogo, AreaShowsTheBitmapOrKeepsItsText) {
  for (bool loads : {true, false}) {
    SCOPED_TRACE(loads ? "the logo loads" : "the logo does not load");
    Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", "press:1008;press:1"}, {"ARVOS_FAULTS", loads ? "" : "BitmapLoad=0"}});
    EXPECT_EQ(o.status, 0);
    TraceRows main = RowsOf(o.trace, "main");
    std::size_t windows = 0;
    for (auto at = FindStep(main, {"BitmapLoad", {"0", "2"}}); at;
         at = FindStep(main, {"BitmapLoad", {"0", "2"}}, *at + 1)) {
      ++windows;
      TraceRows rows = Part(main, *at);
      if (!loads) {
        EXPECT_TRUE(SameSteps(Part(rows, 0, 4), {{"BitmapLoad", {"0", "2"}, "0"},
                                                {"WindowQueryRect", {"*"}, "1"},
                                                {"ScreenQuerySize", {}, "1"},
                                                {"WindowPlace", {"*", "276", "246", "0xf"}, "1"}}));
        continue;
      }
      ASSERT_GE(rows.size(), 5u);
      ASSERT_TRUE(SameSteps(Part(rows, 0, 5), {{"BitmapLoad", {"0", "2"}},
                                              {"ControlWindow", {"*", "0x3f2"}},
                                              {"WindowQueryStyle", {"*"}},
                                              {"WindowSetStyle", {"*", "*"}, "1"},
                                              {"ControlSetBitmap", {"*", "*"}, "1"}}));
      const std::string area = rows[1].result;
      EXPECT_EQ(rows[2].args[0], area);
      EXPECT_EQ(rows[3].args[0], area);
      EXPECT_EQ(rows[4].args[0], area);
      EXPECT_EQ(rows[4].args[1], rows[0].result) << "the bitmap that was loaded";
      const auto style = static_cast<std::uint32_t>(std::stoul(rows[2].result));
      EXPECT_EQ(std::stoul(rows[3].args[1], nullptr, 16), (style & ~0x1u) | 0x4u);
    }
    EXPECT_EQ(windows, 2u) << "at start and on About";
    if (!loads) {
      EXPECT_FALSE(FindStep(main, {"WindowSetStyle", {"..."}}));
      EXPECT_FALSE(FindStep(main, {"ControlSetBitmap", {"..."}}));
      EXPECT_FALSE(FindStep(main, {"ControlSetText", {"1010", "..."}}));
    }
    EXPECT_TRUE(LinesInOrder(o.transcript,
                             {kInfoShown, kInfoDismissed, kDialogShown, kInfoShown, "action press:1", kInfoDismissed}));
  }
}

}  // namespace
