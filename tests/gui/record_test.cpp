// ARVOS_RECORD in the window, under a real X server: a person's run by mouse and keyboard is
// written as answers, and their headless replay makes the same host operations.
#include <algorithm>
#include <functional>
#include <memory>

#include "arvos/display/gui/look.h"
#include "installer/common/ids.h"
#include "installer/resources/resources.h"
#include "tests/gui/x_server.h"
#include "tests/support/setup_program.h"

namespace gui_test {
namespace {

namespace win = arvos::window;
namespace gui = arvos::display::gui;
using namespace testing_support;

constexpr std::uint32_t kActiveTitle = 0x000080, kQuestionGreen = 0x008000, kInformationBlue = 0x0000FF;

// Where a control of the installer dialog lies in the host window: the dialog is centred on the
// 1024 x 768 screen, shown at 1:1.
struct Layout {
  gui::Fonts fonts;
  SDL_Rect client{};
  const win::DialogTemplate* dialog = nullptr;

  bool Open() {
    std::string why;
    for (std::size_t i = 0; i < ProgramResources.dialogCount; ++i)
      if (ProgramResources.dialogs[i].id == kInstallerDialogId) dialog = &ProgramResources.dialogs[i];
    if (!dialog || !gui::OpenFonts(&fonts, &why)) return false;
    int cx = fonts.units.X(dialog->cx), cy = fonts.units.Y(dialog->cy);
    client = {(1024 - cx) / 2, 768 - ((768 - cy) / 2 + cy), cx, cy};
    return true;
  }
  ~Layout() { gui::CloseFonts(&fonts); }

  SDL_Rect Control(std::uint32_t id) const {
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const win::ControlTemplate& c = dialog->controls[i];
      if (c.id != id) continue;
      int y = fonts.units.Y(c.y), cy = fonts.units.Y(c.cy);
      return {client.x + fonts.units.X(c.x), client.y + client.h - (y + cy), fonts.units.X(c.cx), cy};
    }
    return {};
  }
  bool Active(const Shot& s) const {
    return s.At(client.x + client.w / 2, client.y - gui::TitleHeight(fonts) / 2) == kActiveTitle;
  }
};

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

class GuiRecord : public SetupProgram {
 protected:
  void TearDown() override {
    setup_.reset();
    SetupProgram::TearDown();
  }
  void WaitFor(const std::function<bool(const Shot&)>& ready, const char* what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready(ShotOf(x_, window_))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the screen never showed " << what;
  }
  void WaitForColour(std::uint32_t colour, const char* what) {
    WaitFor([&](const Shot& s) { return s.Count(0, 0, s.width, s.height, colour) > 100; }, what);
  }
  void Click(const SDL_Rect& r) {
    x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(r.x + r.w / 2),
             std::to_string(r.y + r.h / 2), "click", "1"});
  }
  void Key(const char* name) { x_.Tool({"/usr/bin/xdotool", "key", name}); }

  Layout layout_;
  XServer x_;
  std::unique_ptr<ChildProcess> setup_;
  std::string window_;
};

TEST_F(GuiRecord, PersonsRunRecordedAndReplayedHeadlessMakesTheSameOperations) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "xdpyinfo"})
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup-deps installs it)";
  Watchdog watchdog(110);
  ASSERT_TRUE(x_.Start()) << "no X server could be started";
  ASSERT_TRUE(layout_.Open());
  const std::string answers = host_ + "/answers.txt", recorded = host_ + "/recorded.trace";
  setup_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{Program()},
      Settings{{"ARVOS_DISPLAY", "gui"}, {"DISPLAY", x_.Display()}, {"SDL_VIDEODRIVER", "x11"},
               {"ARVOS_ROOT", host_}, {"ARVOS_TIMESCALE", "0"}, {"ARVOS_TRACE", recorded},
               {"ARVOS_RECORD", answers}});
  Outcome found = x_.Tool({"/usr/bin/xdotool", "search", "--sync", "--name", "^Arvos$"});
  window_ = found.out.substr(0, found.out.find('\n'));
  ASSERT_FALSE(window_.empty()) << setup_->Err();
  x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, "4", "4"});
  auto installerReady = [&](const Shot& s) { return layout_.Active(s); };
  WaitFor(installerReady, "the installer");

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
  WaitForColour(kQuestionGreen, "the question");
  Key("y");
  WaitForColour(kInformationBlue, "the end box");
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
  TraceRows person = ReadTrace(recorded), headless = ReadTrace(replayed);
  ASSERT_FALSE(Operations(person, "worker").empty()) << "the person's run installed nothing";
  for (const char* thread : {"main", "worker"}) {
    SCOPED_TRACE(thread);
    Steps want;
    for (const TraceRow& r : Operations(person, thread)) want.push_back({r.op, r.args, r.result});
    EXPECT_TRUE(SameSteps(Operations(headless, thread), want));
  }
}

}  // namespace
}  // namespace gui_test
