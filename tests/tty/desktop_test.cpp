// The desktop in the terminal: the desktop's objects as a column of titles at the left, and the
// product folder that an installation opens as a box of its items' titles beside the dialog,
// gone again after an uninstallation.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyDesktopTest : public TtyTest {
 protected:
  // Whether `text` stands on the screen outside the installer dialog's box.
  static bool BesideTheDialog(const PtyScreen& screen, const std::string& text) {
    const int count = static_cast<int>(text.size());
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col + count <= kCols; ++col) {
        if (screen.Text(row, col, count) != text) continue;
        bool inside = row >= kInstaller.row && col + count > kInstaller.col && col < kInstaller.col + 200 / 4 + 2;
        if (!inside) return true;
      }
    }
    return false;
  }

  // Installs by keys from the installer dialog, until the dialog is back with the folder open.
  static testing::AssertionResult InstallByKeys(PtyScreen& screen) {
    screen.Press(VTERM_KEY_ENTER);
    if (!screen.WaitFor("About to install Ovani.")) return testing::AssertionFailure() << screen.Dump();
    screen.Press(VTERM_KEY_ENTER);
    if (!screen.WaitFor("Calendar successfully installed.")) return testing::AssertionFailure() << screen.Dump();
    screen.Press(VTERM_KEY_ENTER);
    if (!screen.WaitUntil([&] {
          return screen.Contains("[Reinstall]") && !screen.Contains(" busy ") && screen.Contains("Address Book");
        }))
      return testing::AssertionFailure() << screen.Dump();
    return testing::AssertionSuccess();
  }

  // Installs, then opens Event Templates beside the installer's dialog: a click on its title in
  // the product folder's box gives the desktop the keys, and Enter opens it.
  static testing::AssertionResult InstallAndOpenTemplates(PtyScreen& screen) {
    if (auto installed = InstallByKeys(screen); !installed) return installed;
    std::optional<Position> templates = screen.Find("Event Templates");
    if (!templates || !screen.Click(templates->row, templates->col + 2)) return testing::AssertionFailure() << screen.Dump();
    screen.Press(VTERM_KEY_ENTER);
    if (!screen.WaitUntil([&] { return screen.Contains(" Event Templates ") && screen.Contains("Lunch"); }))
      return testing::AssertionFailure() << screen.Dump();
    return testing::AssertionSuccess();
  }
};

constexpr const char* kItems[] = {"Places", "Event Templates", "Ovani To-Do List", "Address Book"};

TEST_F(TtyDesktopTest, TheOpenedProductFolderShowsAfterAnInstallationAndGoesWithTheUninstallation) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  EXPECT_FALSE(screen.Contains("Ovani Folder")) << screen.Dump();

  ASSERT_TRUE(InstallByKeys(screen));
  // The desktop's own objects at the top of the left column, the folder's box with its title
  // and items where the dialog leaves room.
  EXPECT_EQ(screen.Text(0, 0, 12), "Ovani Folder") << screen.Dump();
  EXPECT_EQ(screen.Text(1, 0, 9), "Ovani.ALM") << screen.Dump();
  EXPECT_TRUE(BesideTheDialog(screen, " Ovani Folder ")) << screen.Dump();
  for (const char* item : kItems) EXPECT_TRUE(BesideTheDialog(screen, item)) << item << "\n" << screen.Dump();
  EXPECT_EQ(screen.TextAt(kInstallButton, "[Reinstall]"), "[Reinstall]") << "the dialog is drawn over the desktop";

  screen.Alt('u');
  ASSERT_TRUE(screen.WaitFor("About to uninstall.")) << screen.Dump();
  screen.Type("y");
  ASSERT_TRUE(screen.WaitFor("Do you want")) << screen.Dump();
  screen.Type("y");
  ASSERT_TRUE(screen.WaitUntil([&] {
    return !screen.Contains("Do you want") && screen.Contains("Successfully uninstalled.") &&
           !screen.Contains(" busy ");
  })) << screen.Dump();
  EXPECT_FALSE(screen.Contains("Ovani Folder")) << screen.Dump();
  EXPECT_FALSE(screen.Contains("Ovani.ALM")) << screen.Dump();
  for (const char* item : kItems) EXPECT_FALSE(screen.Contains(item)) << item << "\n" << screen.Dump();
}

// With the installer's dialog up the desktop is the person's too: a click on a folder's item gives
// the desktop the keys and Enter opens it beside the dialog; a click on the dialog gives them back.
TEST_F(TtyDesktopTest, TheDesktopWorksBesideTheInstallersDialog) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(InstallAndOpenTemplates(screen));
  EXPECT_TRUE(screen.Contains("Successfully installed.")) << "Enter pressed nothing of the dialog\n" << screen.Dump();

  std::optional<Position> title = screen.Find("Ovani - Installation");
  ASSERT_TRUE(title) << screen.Dump();
  ASSERT_TRUE(screen.Click(title->row, title->col));
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
  EXPECT_TRUE(EndedWith(screen, 0));
}

// However narrow the terminal, a folder's box never touches the desktop's column and leaves no
// piece of a title it lies over beside it; a title cut to its box ends with a mark.
TEST_F(TtyDesktopTest, BoxesKeepClearOfTheColumnAndMarkTheirCutTitles) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(InstallAndOpenTemplates(screen));
  for (auto [rows, cols] : {std::pair{kRows, kCols}, std::pair{22, 60}, std::pair{20, 56}}) {
    SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
    screen.Resize(rows, cols);
    // In the narrower terminals some title is cut, with its mark.
    bool narrow = cols < kCols;
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.Contains("Lunch") && (!narrow || screen.Contains("…")); }))
        << screen.Dump();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (screen.Text(r, c, 4) != "┌[x]") continue;
        if (c > 0) {
          EXPECT_EQ(screen.At(r, c - 1).text, " ") << "a box touches what lies left of it\n" << screen.Dump();
        }
        int end = c + 1;
        while (end < cols && screen.At(r, end).text != "┐") ++end;
        for (int k = end + 1; k < cols && screen.At(r, k).text != "┌"; ++k)
          EXPECT_EQ(screen.At(r, k).text, " ") << "a piece of a title beside a box\n" << screen.Dump();
      }
  }
}

// The folder's box survives a terminal too small for it; a click on its close mark closes the
// folder, which stays closed when the installer is started again.
TEST_F(TtyDesktopTest, AClickOnTheCloseMarkClosesTheFolderForGood) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(InstallByKeys(screen));

  screen.Resize(6, 30);
  ASSERT_TRUE(screen.WaitFor("Terminal too small")) << screen.Dump();
  screen.Resize(kRows, kCols);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Contains("Address Book") && !screen.Contains("too small"); }))
      << screen.Dump();

  std::optional<Position> mark = screen.Find("[x] Ovani Folder");
  ASSERT_TRUE(mark) << screen.Dump();
  ASSERT_TRUE(screen.Click(mark->row, mark->col + 1));
  ASSERT_TRUE(screen.WaitGone("Address Book")) << screen.Dump();
  EXPECT_EQ(screen.Text(0, 0, 12), "Ovani Folder") << "the folder's icon stays on the desktop";
  // The click gave the desktop the keys; a click on the dialog gives them back.
  std::optional<Position> title = screen.Find("Ovani - Installation");
  ASSERT_TRUE(title) << screen.Dump();
  ASSERT_TRUE(screen.Click(title->row, title->col));
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();

  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  ASSERT_TRUE(screen_->WaitFor("Ovani.ALM")) << screen_->Dump();
  EXPECT_FALSE(screen_->Contains("Address Book")) << screen_->Dump();
}

// `arvos desktop` shows the desktop with no program: the objects, the open folder, and q ends it
// with the terminal given back.
TEST_F(TtyDesktopTest, TheDesktopAloneShowsTheInstalledObjectsAndEndsWithQ) {
  testing_support::Outcome install =
      testing_support::RunProgram({OVANI_SETUP, "/USELIBPATH"}, {{"ARVOS_DISPLAY", "headless"}});
  ASSERT_EQ(install.status, 0) << install.err;
  PtyScreen& screen = Start({}, ARVOS_COMMAND, {"desktop"});
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Contains("Address Book"); })) << screen.Dump();
  EXPECT_EQ(screen.Text(0, 0, 12), "Ovani Folder") << screen.Dump();
  for (const char* item : kItems) EXPECT_TRUE(screen.Contains(item)) << item << "\n" << screen.Dump();
  screen.Type("x");  // keys that end nothing are passed over
  screen.Type("q");
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
  EXPECT_TRUE(EndedWith(screen, 0));
  EXPECT_TRUE(TerminalRestored(screen));
}

}  // namespace
}  // namespace tty_test
