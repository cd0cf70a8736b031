// The installer in a real window under an X server the test starts: where the installer
// dialog's controls lie on the screen, and a fixture that starts the program there, reads the
// screen and drives it with xdotool as a person would.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "arvos/display/gui/look.h"
#include "installer/common/ids.h"
#include "installer/resources/resources.h"
#include "tests/gui/x_server.h"
#include "tests/support/setup_program.h"

namespace gui_test {

inline constexpr std::uint32_t kActiveTitle = 0x000080, kQuestionGreen = 0x008000, kInformationBlue = 0x0000FF,
                               kWarningYellow = 0xFFFF00, kBlack = 0x000000;

inline const arvos::window::DialogTemplate& InstallerTemplate() {
  for (std::size_t i = 0; i < ProgramResources.dialogCount; ++i)
    if (ProgramResources.dialogs[i].id == kInstallerDialogId) return ProgramResources.dialogs[i];
  throw std::runtime_error("no installer dialog");
}

// Where the installer dialog's parts lie in the host window: the dialog is centred on the
// 1024 x 768 screen, shown at 1:1 from the window's top left.
struct InstallerLayout {
  arvos::display::gui::Fonts fonts;
  SDL_Rect client{};

  bool Open() {
    std::string why;
    if (!arvos::display::gui::OpenFonts(&fonts, &why)) return false;
    const arvos::window::DialogTemplate& t = InstallerTemplate();
    int cx = fonts.units.X(t.cx), cy = fonts.units.Y(t.cy);
    client = {(1024 - cx) / 2, 768 - ((768 - cy) / 2 + cy), cx, cy};
    return true;
  }
  ~InstallerLayout() { arvos::display::gui::CloseFonts(&fonts); }

  SDL_Rect Control(std::uint32_t id) const {
    const arvos::window::DialogTemplate& t = InstallerTemplate();
    for (std::size_t i = 0; i < t.controlCount; ++i) {
      const arvos::window::ControlTemplate& c = t.controls[i];
      if (c.id != id) continue;
      int y = fonts.units.Y(c.y), cy = fonts.units.Y(c.cy);
      return {client.x + fonts.units.X(c.x), client.y + client.h - (y + cy), fonts.units.X(c.cx), cy};
    }
    return {};
  }
  // The installer is the active window: its title bar is dark blue.
  bool Active(const Shot& s) const {
    return s.At(client.x + client.w / 2, client.y - arvos::display::gui::TitleHeight(fonts) / 2) == kActiveTitle;
  }
  // A button is enabled: its label, inside the focus mark, has black pixels.
  bool Enabled(const Shot& s, std::uint32_t id) const {
    SDL_Rect r = Control(id);
    return s.Count(r.x + 6, r.y + 6, r.w - 12, r.h - 12, kBlack) > 10;
  }
};

class WindowProgram : public testing_support::SetupProgram {
 protected:
  void TearDown() override {
    setup_.reset();
    SetupProgram::TearDown();
  }

  // Starts `command` in a window on the current host, with `settings` over the window's own, and
  // finds the host window; false (after a failure, or with skipped_ said) when it cannot.
  bool StartInWindow(const std::vector<std::string>& command, const testing_support::Settings& settings) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xdpyinfo"})
      if (!Installed(tool)) {
        skipped_ = std::string(tool) + " is not installed (scripts/setup-deps installs it)";
        return false;
      }
    if (x_.Display().empty()) {
      EXPECT_TRUE(x_.Start()) << "no X server could be started";
    }
    if (!layout_.fonts.text) {
      EXPECT_TRUE(layout_.Open());
    }
    testing_support::Settings all{{"ARVOS_DISPLAY", "gui"}, {"DISPLAY", x_.Display()}, {"SDL_VIDEODRIVER", "x11"},
                                  {"ARVOS_ROOT", host_},    {"ARVOS_TIMESCALE", "0"}};
    for (const auto& [name, value] : settings) all[name] = value;
    setup_ = std::make_unique<testing_support::ChildProcess>(command, all);
    testing_support::Outcome found = x_.Tool({"/usr/bin/xdotool", "search", "--sync", "--name", kHostWindowName});
    window_ = found.out.substr(0, found.out.find('\n'));
    EXPECT_FALSE(window_.empty()) << setup_->Err();
    return !window_.empty();
  }

  // Starts the installer in a window on the current host, with `settings` over the window's
  // own, and waits for the installer dialog; false (after a failure, or with skipped_ said)
  // when it cannot.
  bool Launch(const testing_support::Settings& settings = {}) {
    testing_support::Settings all{{"ARVOS_TRACE", host_ + "/gui.trace"}};
    for (const auto& [name, value] : settings) all[name] = value;
    if (!StartInWindow({Program()}, all)) return false;
    // Keys go where the pointer is: into the window.
    x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, "4", "4"});
    WaitFor([&](const Shot& s) { return layout_.Active(s) && layout_.Enabled(s, kButtonInstall); }, "the installer");
    return !HasFailure();
  }
  const testing_support::Outcome& End() { return setup_->WaitFor(std::chrono::seconds(30)); }

  // Reads the window until `ready` holds; a screen that never gets there fails the test.
  void WaitFor(const std::function<bool(const Shot&)>& ready, const char* what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready(ShotOf(x_, window_))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the screen never showed " << what;
  }
  // Waits until a box's icon colour covers more than a few stray pixels of the screen.
  void WaitForBox(std::uint32_t iconColour, const char* what) {
    WaitFor([&](const Shot& s) { return s.Count(0, 0, s.width, s.height, iconColour) > 100; }, what);
  }
  void Click(const SDL_Rect& r) {
    x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(r.x + r.w / 2),
             std::to_string(r.y + r.h / 2), "click", "1"});
  }
  void Key(const char* name) { x_.Tool({"/usr/bin/xdotool", "key", name}); }

  InstallerLayout layout_;
  std::unique_ptr<testing_support::ChildProcess> setup_;
  std::string skipped_;
  XServer x_;
  std::string window_;
};

}  // namespace gui_test
