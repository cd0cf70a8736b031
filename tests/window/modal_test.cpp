// Modal loops: a message box of a second thread over a dialog whose loop runs on the main
// thread, nested modal windows on one thread, showing a hidden window as its loop starts, the
// creation message and the focus it leaves, and windows gone or dismissed before their loop.
#include <gtest/gtest.h>

#include <thread>

#include "boundary/system.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

class ModalTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }
};

// What the dialog on the main thread saw while a second thread's box owned by it was up, and
// after.
struct BoxOverDialog {
  EventHandle probed = 0;
  bool enabledWhileBoxUp = true;
  int disabledByWhileBoxUp = 0;
  bool boxOnTopOwnedByDialog = false;
  std::vector<MessageParam> commands;  // commands the dialog received, from ignored input
  std::uint32_t focusWhileBoxUp = 0;
  std::uint32_t answer = 0;
  bool enabledAfter = false;
};

TEST_F(ModalTest, BoxOfSecondThreadDisablesOwnerDialogOnMainThread) {
  BoxOverDialog seen;
  ASSERT_EQ(EventCreate(&seen.probed), kNoError);
  std::thread worker;
  WindowHandle dialog = 0;

  Script dialogScript;
  dialogScript.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
    switch (message) {
      case kMsgStart: {
        // As the installer's worker: its own anchor and queue, a box owned by the dialog.
        worker = std::thread([&] {
          ThreadWindowSystem windowSystem;
          Script helperScript;
          helperScript.on = [&](WindowHandle, std::uint32_t m, MessageParam, MessageParam) -> Reply {
            if (m != kMsgStart) return std::nullopt;
            // Dispatched by the box's own loop, so the box is up: a person's input to the
            // dialog, then a look at it once that input has been handled.
            MessagePost(dialog, win::msg::kKey, win::kKeyEnter, 0);
            MessagePost(dialog, win::msg::kKey, win::kKeyAltChar, 'c');
            MessagePost(dialog, win::msg::kMouse, (2 * 6 + 10) | ((2 * 22 + 10) << 16), 0);  // on Install
            MessagePost(dialog, kMsgProbe, 0, 0);
            EventWait(seen.probed, kWaitForever);
            return 0;
          };
          WindowHandle helper = LoadTemplate(kSmallDialog, helperScript);
          MessagePost(helper, kMsgStart, 0, 0);
          std::uint32_t answer = MessageBox(kDesktop, dialog, "Unable to register Time class.  Continue?", "Ovani", 0,
                                            win::box::kYesNo | win::box::kIconError | win::box::kDefault2);
          WindowDestroy(helper);
          MessagePost(dialog, kMsgDone, answer, 0);
        });
        return 0;
      }
      case kMsgProbe: {
        seen.enabledWhileBoxUp = IsEnabled(self);
        seen.disabledByWhileBoxUp = Look(self, [](const win::Window* w) { return w->disabledBy; });
        std::vector<WindowHandle> stack = ModalStack();
        seen.boxOnTopOwnedByDialog = Look(stack.back(), [&](const win::Window* w) {
          return w && w->isMessageBox && w->owner == self;
        });
        seen.focusWhileBoxUp = FocusId(self);
        EventPost(seen.probed);
        return 0;
      }
      case kMsgCommand: seen.commands.push_back(p1); return 0;
      case kMsgDone:
        seen.answer = static_cast<std::uint32_t>(p1);
        seen.enabledAfter = IsEnabled(self);
        DialogDismiss(self, 1);
        return 0;
      default: return std::nullopt;
    }
  };
  dialog = LoadDialog(kInstallerDialog, dialogScript);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(MessagePost(dialog, kMsgStart, 0, 0));
  EXPECT_EQ(DialogProcess(dialog), 1u);
  worker.join();

  EXPECT_FALSE(seen.enabledWhileBoxUp);
  EXPECT_EQ(seen.disabledByWhileBoxUp, 1);
  EXPECT_TRUE(seen.boxOnTopOwnedByDialog);
  EXPECT_EQ(seen.focusWhileBoxUp, 1002u);  // neither the mnemonic nor the click moved it
  EXPECT_TRUE(seen.commands.empty());      // Enter, alt+c and the click were ignored
  EXPECT_EQ(seen.answer, win::kAnswerNo);  // the box's default, given by the headless display
  EXPECT_TRUE(seen.enabledAfter);
}

TEST_F(ModalTest, NestedModalDialogDisablesAndReenablesItsOwner) {
  // The installer's About command: the product information window over the installer dialog.
  struct Seen {
    bool ownerEnabledInside = true;
    std::vector<WindowHandle> stackInside;
    MessageResult innerResult = 0;
    bool ownerEnabledAfter = false;
    std::vector<WindowHandle> stackAfter;
    std::vector<MessageParam> ownerCommands;
  } seen;
  WindowHandle outer = 0, inner = 0;
  Script innerScript;
  innerScript.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    if (message == kMsgCreate) {
      // Escape to the owner must be ignored while this window is up.
      MessagePost(outer, win::msg::kKey, win::kKeyEscape, 0);
      MessagePost(self, kMsgProbe, 0, 0);
    }
    if (message == kMsgProbe) {
      seen.ownerEnabledInside = IsEnabled(outer);
      seen.stackInside = ModalStack();
      DialogDismiss(self, 7);
      return 0;
    }
    return std::nullopt;
  };
  Script outerScript;
  outerScript.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
    if (message == kMsgCommand) {
      seen.ownerCommands.push_back(p1);
      if (p1 != 1008) return 0;
      inner = LoadDialog(kProductInfoDialog, innerScript, self);
      seen.innerResult = DialogProcess(inner);
      seen.ownerEnabledAfter = IsEnabled(self);
      seen.stackAfter = ModalStack();
      DialogDismiss(self, 1);
      return 0;
    }
    return std::nullopt;
  };
  outer = LoadDialog(kInstallerDialog, outerScript);
  ASSERT_NE(outer, 0u);
  ASSERT_TRUE(MessagePost(outer, win::msg::kKey, win::kKeyAltChar, 'a'));  // ~About...
  EXPECT_EQ(DialogProcess(outer), 1u);

  EXPECT_FALSE(seen.ownerEnabledInside);
  EXPECT_EQ(seen.stackInside, (std::vector<WindowHandle>{outer, inner}));
  EXPECT_EQ(seen.innerResult, 7u);
  EXPECT_TRUE(seen.ownerEnabledAfter);
  EXPECT_EQ(seen.stackAfter, std::vector<WindowHandle>{outer});
  EXPECT_EQ(seen.ownerCommands, std::vector<MessageParam>{1008});
  EXPECT_TRUE(ModalStack().empty());
}

TEST_F(ModalTest, OwnerDismissedByItsTimerWhileItsBoxStaysUp) {
  // The product information window's auto-close timer fires while its licence box is open:
  // the window is dismissed and hidden at once, the box stays until answered, and the
  // window's loop ends after.
  MessageResult answer = 0;
  bool boxUpAtTick = false, hiddenAtOnce = false;
  int ticks = 0;
  Script script;
  script.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    switch (message) {
      case kMsgStart:
        TimerStart(self, 0x7FFF, 5000);
        answer = MessageBox(kDesktop, self, "Ovani is protected by copyright.", "Ovani", 20,
                            win::box::kEnter | win::box::kMovable | win::box::kApplicationModal);
        return 0;
      case kMsgTimer:
        ++ticks;
        TimerStop(self, 0x7FFF);
        boxUpAtTick = Look(ModalStack().back(), [](const win::Window* w) { return w && w->isMessageBox; });
        DialogDismiss(self, 1);
        hiddenAtOnce = !IsVisible(self);
        return 0;
      default: return std::nullopt;
    }
  };
  WindowHandle info = LoadDialog(kProductInfoDialog, script);
  ASSERT_NE(info, 0u);
  ASSERT_TRUE(MessagePost(info, kMsgStart, 0, 0));
  EXPECT_EQ(DialogProcess(info), 1u);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(boxUpAtTick);
  EXPECT_TRUE(hiddenAtOnce);
  EXPECT_EQ(answer, win::kAnswerEnter);
  EXPECT_FALSE(IsVisible(info));
}

TEST_F(ModalTest, WindowLoadedHiddenIsShownByItsLoopAndHiddenByDismissal) {
  struct Case {
    std::uint32_t dialogId;
    bool visibleWhenLoaded;
  };
  const Case cases[] = {
      {kInstallerDialog, false},  // created hidden: start-up shows it by running it
      {kProductInfoDialog, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogId);
    bool visibleInLoop = false;
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      if (message != kMsgProbe) return std::nullopt;
      visibleInLoop = IsVisible(self);
      DialogDismiss(self, 1);
      return 0;
    };
    WindowHandle dialog = LoadDialog(c.dialogId, script);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ((WindowQueryStyle(dialog) & win::kStyleVisible) != 0, c.visibleWhenLoaded);
    ASSERT_TRUE(MessagePost(dialog, kMsgProbe, 0, 0));
    EXPECT_EQ(DialogProcess(dialog), 1u);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_FALSE(IsVisible(dialog));
    EXPECT_TRUE(WindowDestroy(dialog));
  }
}

TEST_F(ModalTest, CreationMessageCarriesTheCreationDataFirst) {
  struct Setup {
    std::uint16_t size;
    std::uint16_t autoClose;
  } setup{12, 1};
  static std::vector<std::pair<std::uint32_t, MessageParam>> seen;
  seen.clear();
  auto procedure = [](WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) -> MessageResult {
    seen.emplace_back(message, p2);
    return DialogDefaultProc(window, message, p1, p2);
  };
  const struct {
    const char* name;
    const void* data;
  } cases[] = {{"a record", &setup}, {"none", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    WindowHandle dialog = DialogLoad(kDesktop, 0, procedure, 0, kProductInfoDialog, c.data);
    ASSERT_NE(dialog, 0u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, kMsgCreate);
    EXPECT_EQ(seen.front().second, reinterpret_cast<MessageParam>(c.data));
    EXPECT_TRUE(WindowDestroy(dialog));
  }
}

TEST_F(ModalTest, FocusAfterCreationFollowsTheCreationAnswer) {
  struct Case {
    const char* name;
    bool answer;            // to the creation message
    std::uint32_t placeOn;  // the control the procedure focuses; 0: none
    std::uint32_t focused;
  };
  const Case cases[] = {
      {"true keeps the focus placed", true, 1003, 1003},
      {"false: the first tab stop", false, 1003, 1002},
      {"false, nothing placed: the first tab stop", false, 0, 1002},
      {"true, nothing placed: no focus", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      if (message != kMsgCreate) return std::nullopt;
      if (c.placeOn) WindowSetFocus(ControlWindow(self, c.placeOn));
      return c.answer ? 1 : 0;
    };
    WindowHandle dialog = LoadDialog(kInstallerDialog, script);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(FocusId(dialog), c.focused);
    EXPECT_TRUE(WindowDestroy(dialog));
  }
}

TEST_F(ModalTest, WindowGoneOrDismissedBeforeItsLoop) {
  // The product information window with auto-close and no time destroys itself as it is
  // created: the caller's modal run returns at once. A dismissal during creation is kept too.
  struct Case {
    const char* name;
    bool destroy;               // else dismiss with 5
    bool loaded;                // DialogLoad gave a handle
    MessageResult result;       // of DialogProcess
  };
  const Case cases[] = {
      {"destroyed during creation", true, false, 0},
      {"dismissed during creation", false, true, 5},
  };
  Script ownerScript;
  WindowHandle owner = LoadDialog(kInstallerDialog, ownerScript);
  ASSERT_NE(owner, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHandle created = 0;
    int destroyMessages = 0;
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      if (message == win::msg::kDestroy) ++destroyMessages;
      if (message != kMsgCreate) return std::nullopt;
      created = self;
      if (c.destroy) WindowDestroy(self);
      else DialogDismiss(self, 5);
      return 0;
    };
    WindowHandle dialog = LoadDialog(kProductInfoDialog, script, owner);
    EXPECT_EQ(dialog != 0, c.loaded);
    EXPECT_EQ(DialogProcess(c.loaded ? dialog : created), c.result);
    EXPECT_EQ(Exists(created), c.loaded);
    EXPECT_EQ(destroyMessages, c.destroy ? 1 : 0);
    EXPECT_TRUE(IsEnabled(owner));
    EXPECT_TRUE(ModalStack().empty());
    if (c.loaded) {
      EXPECT_FALSE(IsVisible(dialog));
    }
  }
}

}  // namespace
}  // namespace window_test
