// The graphical display end to end, under a real X server it starts itself: a person installs
// and uninstalls with mouse and keyboard, and the host ends as a headless run's does.
#include "tests/gui/window_program.h"

namespace gui_test {
namespace {

namespace gui = arvos::display::gui;

class GuiEndToEnd : public WindowProgram {
 protected:
  // Each window run starts on a fresh host.
  bool Launch() {
    FreshHost();
    return WindowProgram::Launch();
  }
  testing_support::TraceRows GuiTrace() const { return testing_support::ReadTrace(host_ + "/gui.trace"); }
};

TEST_F(GuiEndToEnd, InstallAndUninstallByMouseAndKeyboard) {
  // What a person's run must leave: the same steps answered on the headless display.
  RunSetup({}, {{"ARVOS_ANSWERS", "press:1;yes;ok;press:1001;yes;yes;press:2"}});
  testing_support::Snapshot want = Take();
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  const InstallerLayout& layout = layout_;

  // Install by mouse; the question and the success box by keyboard.
  Click(layout.Control(kButtonInstall));
  WaitForBox(kQuestionGreen, "the question");
  Key("Return");
  WaitForBox(kInformationBlue, "success");
  Key("Return");

  // Uninstall by mouse; the warning (No is its default) and the delete prompt by their letters,
  // each typed only once its box is up: a key typed while the uninstallation is busy would go to
  // the dialog and be lost.
  WaitFor([&](const Shot& s) { return layout.Active(s) && layout.Enabled(s, kButtonUninstall); }, "Uninstall enabled");
  Click(layout.Control(kButtonUninstall));
  WaitForBox(kWarningYellow, "the warning");
  Key("y");
  WaitForBox(kQuestionGreen, "the delete prompt");
  Key("y");
  // Then Cancel by keyboard, which ends the program.
  WaitFor([&](const Shot& s) { return layout.Active(s) && layout.Enabled(s, kButtonInstall); }, "the installer again");
  Key("Escape");
  const Outcome& end = End();
  ASSERT_EQ(end.status, 0) << end.err;

  // It did install and uninstall: classes registered and deregistered, both files copied and deleted.
  testing_support::TraceRows trace = GuiTrace();
  for (const char* op : {"ShellRegisterClass", "ShellDeregisterClass", "FileCopy", "FileDelete"})
    EXPECT_FALSE(testing_support::OfOp(trace, op).empty()) << "no " << op << " in the run";
  EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL"));
  ExpectSame(Take(), want);
}

// A typed path: Ctrl+U empties the focused field and the typed text replaces it, as the
// question then shows.
TEST_F(GuiEndToEnd, TypedPathReachesTheInstaller) {
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  Click(layout_.Control(kFieldModuleDir));
  Key("ctrl+u");
  x_.Tool({"/usr/bin/xdotool", "type", "--delay", "20", "C:\\Other Place"});
  Key("Return");
  WaitForBox(kQuestionGreen, "the question");
  Key("n");
  WaitFor([&](const Shot& s) { return layout_.Active(s) && layout_.Enabled(s, kButtonInstall); }, "the installer again");
  Key("Escape");
  ASSERT_EQ(End().status, 0);
  testing_support::TraceRows boxes = testing_support::OfOp(GuiTrace(), "MessageBox");
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(testing_support::UpperAscii(boxes.front().args[1]).find("OTHER PLACE"), std::string::npos)
      << boxes.front().args[1];
}

// The system menu, opened by F10, by Alt+Space and by a click on the frame's menu box, closes
// the installer with Enter on its one item, or with a click on it.
TEST_F(GuiEndToEnd, SystemMenuClosesTheInstaller) {
  struct Case {
    const char* name;
    const char* openKey;  // null: a click on the menu box
    bool clickItem;
  };
  const Case cases[] = {{"F10, Enter", "F10", false}, {"Alt+Space, Enter", "alt+space", false},
                        {"click on the box, click on Close", nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Launch()) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
    if (c.openKey) Key(c.openKey);
    else Click(gui::MenuBoxRect(layout_.fonts, layout_.client));
    // The menu is up: its item is a dark-blue bar below the box.
    SDL_Rect item = gui::MenuItemRect(layout_.fonts, layout_.client);
    WaitFor([&](const Shot& s) { return s.At(item.x + item.w - 3, item.y + item.h / 2) == kActiveTitle; }, "the menu");
    if (c.clickItem) Click(item);
    else Key("Return");
    const Outcome& end = End();
    ASSERT_EQ(end.status, 0) << end.err;
    // The installer dialog's modal run ended with the close request's result.
    testing_support::TraceRows runs = testing_support::OfOp(GuiTrace(), "DialogProcess");
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().result, "2");
    setup_.reset();
  }
}

// A host window smaller than the screen shows all of it scaled down, aspect kept, and a click
// lands where it was drawn.
TEST_F(GuiEndToEnd, SmallerWindowShowsTheScreenScaled) {
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  x_.Tool({"/usr/bin/xdotool", "windowsize", window_, "640", "600"});
  // 640 / 1024 of the screen, 480 pixels high, centred between black bands of 60 pixels.
  const double scale = 640.0 / 1024;
  auto scaled = [&](const SDL_Rect& r) {
    return SDL_Rect{static_cast<int>(r.x * scale), 60 + static_cast<int>(r.y * scale), static_cast<int>(r.w * scale),
                    static_cast<int>(r.h * scale)};
  };
  SDL_Rect title = scaled({layout_.client.x, layout_.client.y - gui::TitleHeight(layout_.fonts), layout_.client.w,
                           gui::TitleHeight(layout_.fonts)});
  WaitFor(
      [&](const Shot& s) {
        return s.width == 640 && s.At(title.x + title.w / 2, title.y + title.h / 2) == kActiveTitle &&
               s.Count(0, 0, 640, 58, kBlack) == 640 * 58;
      },
      "the scaled screen");
  Click(scaled(layout_.Control(kButtonInstall)));
  WaitFor([&](const Shot& s) { return s.Count(0, 0, s.width, s.height, kQuestionGreen) > 40; }, "the question");
  Key("n");
  WaitFor([&](const Shot& s) { return s.At(title.x + title.w / 2, title.y + title.h / 2) == kActiveTitle; },
          "the installer again");
  Key("Escape");
  ASSERT_EQ(End().status, 0);
}

// Closing the host window, as a window manager's close button does, is the active window's
// Close: the installer dialog ends as its system menu's Close ends it.
TEST_F(GuiEndToEnd, ClosingTheWindowClosesTheActiveDialog) {
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  Outcome closed = x_.Tool({X_CLOSE, window_});
  ASSERT_EQ(closed.status, 0) << closed.err;
  const Outcome& end = End();
  ASSERT_EQ(end.status, 0) << end.err;
  testing_support::TraceRows runs = testing_support::OfOp(GuiTrace(), "DialogProcess");
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().result, "2");
}

// `arvos desktop` shows the desktop in the window with no program, and closing the host window
// ends it as a program's end does.
TEST_F(GuiEndToEnd, TheDesktopAloneEndsWhenItsWindowIsClosed) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "xdpyinfo"})
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup-deps installs it)";
  RunSetup({"/USELIBPATH"});
  ASSERT_TRUE(x_.Start()) << "no X server could be started";
  setup_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{ARVOS_COMMAND, "desktop"},
      testing_support::Settings{{"ARVOS_DISPLAY", "gui"}, {"DISPLAY", x_.Display()}, {"SDL_VIDEODRIVER", "x11"}});
  Outcome found = x_.Tool({"/usr/bin/xdotool", "search", "--sync", "--name", kHostWindowName});
  window_ = found.out.substr(0, found.out.find('\n'));
  ASSERT_FALSE(window_.empty()) << setup_->Err();
  // The product's folder icon, yellow, on the teal desktop.
  WaitForBox(kWarningYellow, "the desktop's folder icons");
  Outcome closed = x_.Tool({X_CLOSE, window_});
  ASSERT_EQ(closed.status, 0) << closed.err;
  const Outcome& end = End();
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.err, "");
}

// A window lost while a person's run waits goes on headless from the screen as it stood: the
// transcript begins with the dialog, its status line set just before and the box that is up,
// and the headless display's defaults end the run.
TEST_F(GuiEndToEnd, TheHeadlessDisplayTakesOverTheScreenAsItStands) {
  testing_support::Watchdog watchdog(110);
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  Click(layout_.Control(kButtonInstall));
  WaitForBox(kQuestionGreen, "the question");
  Key("Return");
  WaitForBox(kInformationBlue, "success");
  Outcome destroyed = x_.Tool({"/usr/bin/xdotool", "windowclose", window_});
  ASSERT_EQ(destroyed.status, 0) << destroyed.err;
  const Outcome& end = End();
  ASSERT_FALSE(end.timedOut) << end.err;
  ASSERT_EQ(end.status, 0) << end.err;
  // In this order, each on a line of its own.
  const char* const lines[] = {"; using the headless display",
                               "dialog 6000 \"Ovani - Installation\" shown",
                               "text 6000.1007 \"Successfully installed.\"",
                               "information: \"Calendar successfully installed.\" [OK*]",
                               "default: box answered OK",
                               "default: close request"};
  std::size_t at = 0;
  for (const char* line : lines) {
    while (at < end.transcript.size() && end.transcript[at].find(line) == std::string::npos) ++at;
    ASSERT_LT(at, end.transcript.size()) << "no " << line << " after the lines before it in\n" << end.err;
  }
  EXPECT_TRUE(Exists("ARVOS/DLL/OVANI.DLL"));
}

}  // namespace
}  // namespace gui_test
