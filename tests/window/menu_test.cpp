// The system menu of a frame: its Close item sits in a submenu, so it is found only when
// submenus are included; a disabled Close item cannot be chosen, while a close request from
// outside arrives whatever the menu says.
#include <gtest/gtest.h>

#include "arvos/window/dialog.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

class MenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }
};

TEST_F(MenuTest, CloseItemFoundOnlyWithSubmenus) {
  Script script;
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  WindowHandle menu = ControlWindow(dialog, win::kSystemMenuId);
  ASSERT_NE(menu, 0u);
  struct Case {
    const char* name;
    WindowHandle window;  // 0: the system menu
    bool includeSubmenus;
    std::uint32_t mask, value;
    bool set;                  // MenuSetItemAttr's answer
    std::uint32_t attributes;  // the item's attributes after, looked up with submenus
  };
  const Case cases[] = {
      {"disabled, with submenus", 0, true, win::kItemDisabled, win::kItemDisabled, true, win::kItemDisabled},
      {"enabled, without submenus: not found", 0, false, win::kItemDisabled, 0, false, win::kItemDisabled},
      {"enabled, with submenus", 0, true, win::kItemDisabled, 0, true, 0},
      {"only the mask's bits change", 0, true, win::kItemDisabled, 0xFFFF, true, win::kItemDisabled},
      {"the dialog is no menu", dialog, true, win::kItemDisabled, 0, false, win::kItemDisabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHandle target = c.window ? c.window : menu;
    EXPECT_EQ(MenuSetItemAttr(target, win::kCloseItemId, c.includeSubmenus, c.mask, c.value), c.set);
    EXPECT_EQ(MenuQueryItemAttr(menu, win::kCloseItemId, true, 0xFFFF), c.attributes);
    // Without submenus the item is not there at all.
    EXPECT_EQ(win::MenuQueryItemAttributes(menu, win::kCloseItemId, false), std::nullopt);
    EXPECT_EQ(MenuQueryItemAttr(menu, win::kCloseItemId, false, 0xFFFF), 0u);
  }
}

TEST_F(MenuTest, CloseChosenOnlyWhileEnabledCloseRequestAlwaysArrives) {
  struct Case {
    const char* name;
    bool closeItemDisabled;
    bool fromMenu;  // else a close request posted from outside
    bool chosen;    // MenuChoose's answer
    int closes;     // close requests the dialog received for it
  };
  const Case cases[] = {
      {"menu Close while enabled", false, true, true, 1},
      {"menu Close while disabled does nothing", true, true, false, 0},
      {"a close request while disabled arrives", true, false, false, 1},
      {"menu Close enabled again", false, true, true, 1},
  };
  int closes = 0;
  std::vector<int> closesPerCase;
  Script script;
  script.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
    if (message == kMsgClose) {
      ++closes;
      return 0;  // handled: the dialog stays
    }
    if (message != kMsgProbe) return std::nullopt;
    closesPerCase.push_back(std::exchange(closes, 0));
    if (p1 == std::size(cases)) DialogDismiss(self, 1);
    return 0;
  };
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  WindowHandle menu = ControlWindow(dialog, win::kSystemMenuId);
  std::size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MenuSetItemAttr(menu, win::kCloseItemId, true, win::kItemDisabled,
                                c.closeItemDisabled ? win::kItemDisabled : 0));
    if (c.fromMenu) {
      EXPECT_EQ(win::MenuChoose(dialog, win::kCloseItemId), c.chosen);
    } else {
      EXPECT_TRUE(MessagePost(dialog, kMsgClose, 0, 0));
    }
    MessagePost(dialog, kMsgProbe, ++n, 0);
  }
  EXPECT_EQ(DialogProcess(dialog), 1u);
  ASSERT_EQ(closesPerCase.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(closesPerCase[i], cases[i].closes);
  }
}

}  // namespace
}  // namespace window_test
