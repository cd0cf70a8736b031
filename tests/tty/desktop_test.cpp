// The desktop in the terminal: the desktop's objects as a column of titles at the left, and the
// product folder that an installation opens as a box of its items' titles beside the dialog,
// gone again after an uninstallation.
#include <gtest/gtest.h>

#include <string>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyDesktopTest : public TtyTest {
 protected:
  // Whether `text` stands on the screen outside the installer dialog's box.
  static bool BesideTheDialog(const PtyScreen& screen, const std::string& text) {
    for (int row = 0; row < kRows; ++row) {
      std::string line = screen.Row(row);
      for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
        int col = static_cast<int>(at);
        bool inside = row >= kInstaller.row && col + static_cast<int>(text.size()) > kInstaller.col &&
                      col < kInstaller.col + 200 / 4 + 2;
        if (!inside) return true;
      }
    }
    return false;
  }
};

constexpr const char* kItems[] = {"Places", "Event Templates", "Ovani To-Do List", "Address Book"};

TEST_F(TtyDesktopTest, TheOpenedProductFolderShowsAfterAnInstallationAndGoesWithTheUninstallation) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  EXPECT_FALSE(screen.Contains("Ovani Folder")) << screen.Dump();

  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("About to install Ovani.")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("Calendar successfully installed.")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] {
    return screen.Contains("[Reinstall]") && !screen.Contains(" busy ") && screen.Contains("Address Book");
  })) << screen.Dump();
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

}  // namespace
}  // namespace tty_test
