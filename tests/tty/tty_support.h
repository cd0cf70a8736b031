// What the terminal display's tests share: the installer run with the terminal display in a
// pseudo-terminal of 100 x 30 cells, where its dialogs and their controls stand on that screen,
// which control shows the focus, and how the terminal must look once the program has ended.
//
// A cell counts as 8 x 16 pixels and a dialog unit as 2 x 2 pixels (4 units a column, 8 a
// row); positions count from the lower left, y upwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/arvos_command.h"
#include "tests/support/pty_screen.h"
#include "tests/support/temp_host.h"

namespace tty_test {

using testing_support::PtyScreen;
using Position = PtyScreen::Position;

inline constexpr int kRows = 30, kCols = 100;
inline constexpr int kScreenCx = kCols * 8, kScreenCy = kRows * 16;

// The top left cell of the box around a frame of cx x cy dialog units that the program centres
// on the screen: x and y in pixels as the program computes them, the box's top row the one the
// frame's top edge falls in.
constexpr Position CentredBox(int cxUnits, int cyUnits) {
  int cx = cxUnits * 2, cy = cyUnits * 2;
  int x = (kScreenCx - cx) / 2, y = (kScreenCy - cy) / 2;
  return {(kScreenCy - (y + cy)) / 16, x / 8};
}

// The installer dialog (template 6000, 200 x 124 units) and the product information window
// (template 6001, 236 x 138 units).
inline constexpr Position kInstaller = CentredBox(200, 124);
inline constexpr Position kProductInfo = CentredBox(236, 138);
static_assert(kInstaller == Position{7, 25} && kProductInfo == Position{6, 20});

// Where a control of a frame starts: x / 4 columns into the client area, and on the client row
// that holds the control's topmost unit (y + cy - 1), the client's rows counted up from its last
// one at y = 0. The client area lies inside the box's border.
constexpr Position ControlCell(Position box, int clientCyUnits, int x, int y, int cy) {
  int clientRows = (clientCyUnits + 7) / 8;
  return {box.row + 1 + (clientRows - 1 - (y + cy - 1) / 8), box.col + 1 + x / 4};
}
constexpr Position InstallerCell(int x, int y, int cy) { return ControlCell(kInstaller, 124, x, y, cy); }
constexpr Position ProductInfoCell(int x, int y, int cy) { return ControlCell(kProductInfo, 138, x, y, cy); }

inline constexpr Position kPrompt = InstallerCell(14, 83, 30);
inline constexpr Position kDllField = InstallerCell(16, 71, 8);
inline constexpr Position kHelpField = InstallerCell(16, 56, 8);
inline constexpr Position kDllLabel = InstallerCell(132, 71, 8);
inline constexpr Position kHelpLabel = InstallerCell(132, 56, 8);
inline constexpr Position kCheckBox = InstallerCell(6, 38, 10);
inline constexpr Position kInstallButton = InstallerCell(6, 22, 14);
inline constexpr Position kUninstallButton = InstallerCell(53, 22, 14);
inline constexpr Position kCancelButton = InstallerCell(102, 22, 14);
inline constexpr Position kAboutButton = InstallerCell(145, 22, 14);
inline constexpr Position kVersionLine = InstallerCell(4, 1, 15);
// The logo takes the cells wholly inside its area (232 x 111 units from x = 2): one column in
// from each side of the 59 of the client area, 57 columns, and 14 rows.
inline constexpr Position kLogoArea = {ProductInfoCell(2, 22, 111).row, kProductInfo.col + 1 + 1};
inline constexpr int kLogoRows = (111 + 4) / 8, kLogoCols = 57;
inline constexpr Position kOkButton = ProductInfoCell(66, 2, 14);
inline constexpr Position kLicenceButton = ProductInfoCell(112, 2, 14);

// Entry fields are 110 units wide: 27 cells, a bracket at each end. Buttons are 40 to 46 units.
inline constexpr int kFieldCells = 110 / 4;
inline constexpr int kAboutCells = 40 / 4;
// The system menu: a box of 3 x 9 cells one cell in from the frame's top left, its item inside.
inline constexpr Position kMenuBox = {kInstaller.row + 1, kInstaller.col + 1};
inline constexpr Position kMenuItem = {kInstaller.row + 2, kInstaller.col + 2};
inline constexpr int kInstallCells = 44 / 4;

// A control of the installer that can show the focus: an entry field by holding the visible
// cursor, a button or the check box by its first cell in reverse video.
struct Focusable {
  const char* name;
  Position at;
  bool entry;
};

inline const Focusable kFocusables[] = {
    {"DLL field", kDllField, true},          {"HLP field", kHelpField, true},
    {"check box", kCheckBox, false},         {"Install", kInstallButton, false},
    {"Uninstall", kUninstallButton, false},  {"Cancel", kCancelButton, false},
    {"About", kAboutButton, false},
};

// The names of the installer's controls that show the focus, in table order: exactly one
// while the installer is the active dialog.
inline std::string FocusShown(const PtyScreen& screen) {
  std::string names;
  for (const Focusable& f : kFocusables) {
    Position cursor = screen.Cursor();
    bool shows = f.entry ? screen.CursorVisible() && cursor.row == f.at.row && cursor.col > f.at.col &&
                               cursor.col < f.at.col + kFieldCells - 1
                         : screen.At(f.at.row, f.at.col).reverse;
    if (shows) names += (names.empty() ? "" : ", ") + std::string(f.name);
  }
  return names;
}

class TtyTest : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    testing_support::ArmWatchdog(90);
  }

  void TearDown() override {
    screen_.reset();  // ends the program before its root goes
    TempHost::TearDown();
  }

  // Starts `program` on a fresh screen with the terminal display, the fixture's root, no time
  // scale, a UTF-8 locale and colours (whatever NO_COLOR the test's own terminal has), then
  // `env` on top.
  PtyScreen& Start(const std::vector<std::string>& env = {}, const std::string& program = OVANI_SETUP,
                   const std::vector<std::string>& args = {}) {
    screen_ = std::make_unique<PtyScreen>(kRows, kCols);
    std::vector<std::string> all = {"TERM=xterm-256color", "ARVOS_DISPLAY=tty", "ARVOS_ROOT=" + root_,
                                    "ARVOS_TIMESCALE=0",   "LC_ALL=C.UTF-8",   "LINES",
                                    "COLUMNS",             "ESCDELAY",         "NO_COLOR"};
    all.insert(all.end(), env.begin(), env.end());
    EXPECT_TRUE(screen_->Start(program, args, all)) << "could not start " << program;
    return *screen_;
  }

  // Starts the installer and waits until its dialog is drawn with the focus in place.
  bool StartInstaller(const std::vector<std::string>& env = {}) {
    PtyScreen& screen = Start(env);
    return screen.WaitUntil([&] { return screen.Contains("<About...>") && FocusShown(screen) == "DLL field"; });
  }

  // Runs the host's command on the fixture's root; true when it succeeds.
  static bool RunArvos(const std::vector<std::string>& words) {
    return testing_support::RunArvos(words).status == 0;
  }

  // Whether the program has ended as a normal end with `code`, or by `signal` when it is not 0.
  static testing::AssertionResult EndedWith(const PtyScreen& screen, int code, int signal = 0) {
    int status = screen.ExitStatus();
    if (!screen.Exited()) return testing::AssertionFailure() << "the program still runs";
    if (signal ? WIFSIGNALED(status) && WTERMSIG(status) == signal : WIFEXITED(status) && WEXITSTATUS(status) == code)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "wait status " << status;
  }

  // Whether the terminal is as the program found it: the normal screen (which never showed a
  // dialog) back, the cursor visible, no mouse reports, and the alternate screen left after
  // it was last entered.
  static testing::AssertionResult TerminalRestored(const PtyScreen& screen) {
    const std::string& out = screen.Output();
    std::size_t entered = out.rfind("\x1b[?1049h"), left = out.rfind("\x1b[?1049l");
    if (entered == std::string::npos) return testing::AssertionFailure() << "the alternate screen was never used";
    if (left == std::string::npos || left < entered)
      return testing::AssertionFailure() << "still on the alternate screen";
    if (screen.AltScreen()) return testing::AssertionFailure() << "the terminal shows the alternate screen";
    if (!screen.CursorVisible()) return testing::AssertionFailure() << "the cursor is hidden";
    if (screen.MouseReporting()) return testing::AssertionFailure() << "mouse reports are still on";
    if (screen.Contains("Ovani")) return testing::AssertionFailure() << "a dialog is left on the screen";
    return testing::AssertionSuccess();
  }

  std::unique_ptr<PtyScreen> screen_;
};

// Whether the product information window is drawn whole: its buttons, and its logo on the
// last row of the area (the area shows its text until the dialog has made it the logo's display).
inline bool ProductInfoDrawn(const testing_support::PtyScreen& screen) {
  if (!screen.Contains("[   OK   ]") || !screen.Contains("<License...>") || screen.Contains("bitmap could not be loaded"))
    return false;
  // Centred: the window is drawn where its template puts it before it is moved to the centre.
  if (screen.At(kProductInfo.row, kProductInfo.col).text != "\u250c") return false;
  const int r = kLogoArea.row + kLogoRows - 1;
  testing_support::PtyScreen::Look first = screen.At(r, kLogoArea.col);
  for (int c = 1; c < kLogoCols; ++c) {
    testing_support::PtyScreen::Look look = screen.At(r, kLogoArea.col + c);
    if (look.text != first.text || look.fg != first.fg || look.bg != first.bg) return true;
  }
  return false;
}

}  // namespace tty_test
