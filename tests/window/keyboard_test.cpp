// The default dialog processing of raw keys, as every display drives it: focus order by tab
// stops and groups, mnemonics, the default button, Space, Escape and entry-field editing, on
// the installer's dialog 6000 and on a small dialog of the tests' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/window_support.h"

namespace window_test {
namespace {

// One key and what the dialog looks like once everything it led to has been handled.
struct Step {
  const char* name;
  std::uint32_t key;
  char ch = 0;
  std::uint32_t focus = 0;                   // the focused control's id
  std::vector<MessageParam> commands = {};   // the commands the key led to, in order
  const char* entry = nullptr;               // the watched field's text, "|" at the caret, "^" at the other
                                             // end of a selection; null: not looked at
  int checked = -1;                          // the watched check box; -1: not looked at
};

struct Seen {
  std::uint32_t focus = 0;
  std::vector<MessageParam> commands;
  std::string entry;
  bool checked = false;
};

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }

  // Runs the dialog modally and gives it the keys one at a time: each is posted, and the
  // dialog is looked at after it and after everything it posted in turn (a command).
  std::vector<Seen> PressKeys(std::uint32_t dialogId, const std::vector<Step>& steps, std::uint32_t entryId,
                              std::uint32_t checkId, const std::function<void(WindowHandle)>& prepare = {}) {
    std::vector<Seen> looks;
    std::vector<MessageParam> commands;
    std::size_t next = 0;
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
      switch (message) {
        case kMsgCommand: commands.push_back(p1); return 0;  // not dismissed: the keys go on
        case kMsgSettle: MessagePost(self, kMsgStep, 1, 0); return 0;
        case kMsgStep:
          if (p1) looks.push_back(Take(self, std::exchange(commands, {}), entryId, checkId));
          if (next == steps.size()) {
            DialogDismiss(self, 1);
            return 0;
          }
          MessagePost(self, kMsgKey, steps[next].key, static_cast<unsigned char>(steps[next].ch));
          ++next;
          MessagePost(self, kMsgSettle, 0, 0);
          return 0;
        default: return std::nullopt;
      }
    };
    WindowHandle dialog = dialogId ? LoadDialog(dialogId, script) : LoadTemplate(kSmallDialog, script);
    EXPECT_NE(dialog, 0u);
    if (!dialog) return looks;
    if (prepare) prepare(dialog);
    MessagePost(dialog, kMsgStep, 0, 0);
    EXPECT_EQ(DialogProcess(dialog), 1u);
    WindowDestroy(dialog);
    return looks;
  }

  static Seen Take(WindowHandle dialog, std::vector<MessageParam> commands, std::uint32_t entryId,
                   std::uint32_t checkId) {
    Seen look{FocusId(dialog), std::move(commands), "", ControlQueryCheck(dialog, checkId)};
    if (std::optional<win::Window> entry = win::Model::Get().Copy(ControlWindow(dialog, entryId))) {
      look.entry = entry->text.substr(0, entry->caret) + "|" + entry->text.substr(entry->caret);
      // The other end of a selection, when there is one.
      if (entry->anchor != entry->caret)
        look.entry.insert(entry->anchor + (entry->anchor > entry->caret ? 1 : 0), "^");
    }
    return look;
  }

  static void Compare(const std::vector<Step>& steps, const std::vector<Seen>& looks) {
    ASSERT_EQ(looks.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      SCOPED_TRACE(std::to_string(i + 1) + ": " + s.name);
      EXPECT_EQ(looks[i].focus, s.focus);
      EXPECT_EQ(looks[i].commands, s.commands);
      if (s.entry) {
        EXPECT_EQ(looks[i].entry, s.entry);
      }
      if (s.checked >= 0) {
        EXPECT_EQ(looks[i].checked, s.checked == 1);
      }
    }
  }
};

using win::kKeyAltChar, win::kKeyBackTab, win::kKeyBackspace, win::kKeyChar, win::kKeyDelete, win::kKeyDown,
    win::kKeyEnd, win::kKeyEnter, win::kKeyEscape, win::kKeyHome, win::kKeyLeft, win::kKeyRight, win::kKeySpace,
    win::kKeyTab, win::kKeyUp;

TEST_F(KeyboardTest, FocusMnemonicsAndButtonsOfTheInstallerDialog) {
  // Template order: 1012 label, 1002 and 1003 fields, 1005 and 1004 labels, 1006 check box,
  // then the group Install (1, default), Uninstall (1001), Cancel (2), About (1008), status 1007.
  // Tab stops: 1002, 1003, 1006, 1. The first field has the focus when the dialog opens.
  const std::vector<Step> steps = {
      {.name = "tab to the second field", .key = kKeyTab, .focus = 1003},
      {.name = "tab to the check box", .key = kKeyTab, .focus = 1006},
      {.name = "tab to Install", .key = kKeyTab, .focus = 1},
      {.name = "tab wraps to the first field", .key = kKeyTab, .focus = 1002},
      {.name = "shift+tab wraps back to Install", .key = kKeyBackTab, .focus = 1},
      {.name = "shift+tab to the check box", .key = kKeyBackTab, .focus = 1006},
      {.name = "down: the check box is alone in its group with a label", .key = kKeyDown, .focus = 1006},
      {.name = "tab to Install again", .key = kKeyTab, .focus = 1},
      {.name = "right to Uninstall, which is no tab stop", .key = kKeyRight, .focus = 1001},
      {.name = "right to Cancel", .key = kKeyRight, .focus = 2},
      {.name = "right to About", .key = kKeyRight, .focus = 1008},
      {.name = "right wraps in the group, past the status line", .key = kKeyRight, .focus = 1},
      {.name = "left wraps back", .key = kKeyLeft, .focus = 1008},
      {.name = "up is left", .key = kKeyUp, .focus = 2},
      {.name = "space presses the focused button", .key = kKeySpace, .focus = 2, .commands = {2}},
      {.name = "enter presses the focused push button", .key = kKeyEnter, .focus = 2, .commands = {2}},
      {.name = "alt+i presses ~Install", .key = kKeyAltChar, .ch = 'i', .focus = 1, .commands = {1}},
      {.name = "alt+U, in capitals, presses ~Uninstall", .key = kKeyAltChar, .ch = 'U', .focus = 1001,
       .commands = {1001}},
      {.name = "tab from a button without tab stop goes on in template order", .key = kKeyTab, .focus = 1002},
      {.name = "enter in a field presses the default button", .key = kKeyEnter, .focus = 1002, .commands = {1}},
      {.name = "escape issues command 2", .key = kKeyEscape, .focus = 1002, .commands = {2}},
      {.name = "alt+a presses ~About...", .key = kKeyAltChar, .ch = 'a', .focus = 1008, .commands = {1008}},
      {.name = "a plain letter away from a field is a mnemonic", .key = kKeyChar, .ch = 'c', .focus = 2,
       .commands = {2}},
      {.name = "alt+l toggles the check box ~LIBPATH", .key = kKeyAltChar, .ch = 'l', .focus = 1006, .checked = 1},
      {.name = "space toggles the focused check box", .key = kKeySpace, .focus = 1006, .checked = 0},
      {.name = "enter on the check box presses the default button", .key = kKeyEnter, .focus = 1006,
       .commands = {1}, .checked = 0},
      {.name = "a letter that marks nothing does nothing", .key = kKeyAltChar, .ch = 'z', .focus = 1006},
  };
  Compare(steps, PressKeys(kInstallerDialog, steps, 1002, 1006));
}

TEST_F(KeyboardTest, EntryFieldEditing) {
  const std::vector<Step> steps = {
      {.name = "a", .key = kKeyChar, .ch = 'a', .focus = 1002, .entry = "a|"},
      {.name = "b", .key = kKeyChar, .ch = 'b', .focus = 1002, .entry = "ab|"},
      {.name = "home", .key = kKeyHome, .focus = 1002, .entry = "|ab"},
      {.name = "insert at the caret", .key = kKeyChar, .ch = 'x', .focus = 1002, .entry = "x|ab"},
      {.name = "end", .key = kKeyEnd, .focus = 1002, .entry = "xab|"},
      {.name = "backspace", .key = kKeyBackspace, .focus = 1002, .entry = "xa|"},
      {.name = "delete at the end does nothing", .key = kKeyDelete, .focus = 1002, .entry = "xa|"},
      {.name = "left", .key = kKeyLeft, .focus = 1002, .entry = "x|a"},
      {.name = "delete", .key = kKeyDelete, .focus = 1002, .entry = "x|"},
      {.name = "home again", .key = kKeyHome, .focus = 1002, .entry = "|x"},
      {.name = "backspace at the start does nothing", .key = kKeyBackspace, .focus = 1002, .entry = "|x"},
      {.name = "left at the start stays", .key = kKeyLeft, .focus = 1002, .entry = "|x"},
      {.name = "right", .key = kKeyRight, .focus = 1002, .entry = "x|"},
      {.name = "right at the end stays", .key = kKeyRight, .focus = 1002, .entry = "x|"},
      {.name = "space is a blank in a field", .key = kKeySpace, .focus = 1002, .entry = "x |"},
      {.name = "a letter in a field is text, not a mnemonic", .key = kKeyChar, .ch = 'i', .focus = 1002,
       .entry = "x i|"},
      {.name = "a control byte is not typed", .key = kKeyChar, .ch = '\x07', .focus = 1002, .entry = "x i|"},
      {.name = "up and down stay in a field of its own group", .key = kKeyDown, .focus = 1002, .entry = "x i|"},
      {.name = "alt+letter is still a mnemonic", .key = kKeyAltChar, .ch = 'i', .focus = 1, .commands = {1},
       .entry = "x i|"},
  };
  Compare(steps, PressKeys(kInstallerDialog, steps, 1002, 1006));
}

// A field entered by the keyboard has its text selected: typing or erasing replaces it all, a
// caret move drops the selection. Ctrl+U empties the field.
TEST_F(KeyboardTest, EntryFieldSelectionAndClearing) {
  const std::vector<Step> steps = {
      {.name = "a", .key = kKeyChar, .ch = 'a', .focus = 1002, .entry = "a|"},
      {.name = "b", .key = kKeyChar, .ch = 'b', .focus = 1002, .entry = "ab|"},
      {.name = "tab to the next field", .key = kKeyTab, .focus = 1003, .entry = "ab|"},
      {.name = "shift+tab back selects the text", .key = kKeyBackTab, .focus = 1002, .entry = "^ab|"},
      {.name = "a character the code page lacks replaces nothing", .key = win::kKeyUnheldChar, .focus = 1002,
       .entry = "^ab|"},
      {.name = "typing replaces the selection", .key = kKeyChar, .ch = 'x', .focus = 1002, .entry = "x|"},
      {.name = "y", .key = kKeyChar, .ch = 'y', .focus = 1002, .entry = "xy|"},
      {.name = "tab away", .key = kKeyTab, .focus = 1003, .entry = "xy|"},
      {.name = "and back", .key = kKeyBackTab, .focus = 1002, .entry = "^xy|"},
      {.name = "left drops the selection", .key = kKeyLeft, .focus = 1002, .entry = "x|y"},
      {.name = "tab away again", .key = kKeyTab, .focus = 1003, .entry = "x|y"},
      {.name = "and back again", .key = kKeyBackTab, .focus = 1002, .entry = "^xy|"},
      {.name = "backspace erases the selection", .key = kKeyBackspace, .focus = 1002, .entry = "|"},
      {.name = "c", .key = kKeyChar, .ch = 'c', .focus = 1002, .entry = "c|"},
      {.name = "home", .key = kKeyHome, .focus = 1002, .entry = "|c"},
      {.name = "ctrl+u empties the field", .key = win::kKeyClearField, .focus = 1002, .entry = "|"},
      {.name = "ctrl+u on an empty field", .key = win::kKeyClearField, .focus = 1002, .entry = "|"},
  };
  Compare(steps, PressKeys(kInstallerDialog, steps, 1002, 1006));
}

TEST_F(KeyboardTest, TypedTextsAreNoMnemonics) {
  // Paths in the fields may hold a "~" (short names do): it marks nothing.
  const std::vector<Step> steps = {
      {.name = "alt+c still presses ~Cancel", .key = kKeyAltChar, .ch = 'c', .focus = 2, .commands = {2}},
      {.name = "alt+i still presses ~Install", .key = kKeyAltChar, .ch = 'i', .focus = 1, .commands = {1}},
  };
  Compare(steps, PressKeys(kInstallerDialog, steps, 1002, 1006, [](WindowHandle dialog) {
    ControlSetText(dialog, 1002, R"(C:\OVANI~C)");
    ControlSetText(dialog, 1003, R"(C:\HELP~I)");
  }));
}

TEST_F(KeyboardTest, LabelMnemonicAndDisabledControls) {
  // The small dialog: label "~Name:" (10), field 11, check box "~Remember" (12), "~OK" (1,
  // default, disabled here), "Cancel" (2, in OK's group).
  const std::vector<Step> steps = {
      {.name = "tab to the check box", .key = kKeyTab, .focus = 12},
      {.name = "a label's mnemonic focuses what it labels", .key = kKeyAltChar, .ch = 'n', .focus = 11},
      {.name = "tab skips the disabled button and wraps", .key = kKeyBackTab, .focus = 12},
      {.name = "alt+r toggles the check box", .key = kKeyAltChar, .ch = 'R', .focus = 12, .checked = 1},
      {.name = "enter: the default button is disabled", .key = kKeyEnter, .focus = 12, .checked = 1},
      {.name = "the disabled button's mnemonic does nothing", .key = kKeyAltChar, .ch = 'o', .focus = 12},
      {.name = "escape issues command 2 all the same", .key = kKeyEscape, .focus = 12, .commands = {2}},
  };
  Compare(steps, PressKeys(0, steps, 11, 12, [](WindowHandle dialog) { ControlEnable(dialog, 1, false); }));
}

// Escape is Cancel's key: while an installation runs, Cancel is disabled and Escape must not
// dismiss the dialog half-way; a dialog without a control 2 still takes Escape as command 2.
TEST_F(KeyboardTest, EscapeFollowsTheCancelButton) {
  struct Case {
    const char* name;
    std::uint32_t dialogId;
    bool cancelEnabled;
    std::vector<MessageParam> commands;
  };
  const Case cases[] = {
      {"installer dialog locked while an installation runs", kInstallerDialog, false, {}},
      {"installer dialog unlocked again", kInstallerDialog, true, {2}},
      {"product information: no control 2", 6001, true, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Step> steps = {{.name = "escape", .key = kKeyEscape}};
    auto looks = PressKeys(c.dialogId, steps, 0, 0, [&](WindowHandle dialog) {
      for (std::uint32_t id : {1u, 1001u}) ControlEnable(dialog, id, c.cancelEnabled);
      ControlEnable(dialog, 2, c.cancelEnabled);
    });
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].commands, c.commands);
  }
}

TEST_F(KeyboardTest, LongFieldTextsAreKept) {
  // The installer reads up to 259 characters of a field and cuts the rest itself: the field
  // must hold more than that.
  struct Case {
    const char* name;
    bool typed;  // else set by the program
    std::size_t length;
    std::size_t kept;
    unsigned long refused;  // keys the field refused, for the displays to show
  };
  const Case cases[] = {
      {"300 typed characters", true, 300, 300, 0},
      {"300 characters set", false, 300, 300, 0},
      {"typing stops at the field's limit", true, 1100, 1023, 1100 - 1023},
      {"a text set is cut at the limit", false, 2000, 1023, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      if (message != kMsgProbe) return std::nullopt;
      text = TextOf(self, 1002);
      DialogDismiss(self, 1);
      return 0;
    };
    WindowHandle dialog = LoadDialog(kInstallerDialog, script);
    ASSERT_NE(dialog, 0u);
    const unsigned long refusalsBefore = win::Model::Get().Snapshot().refusals;
    std::string wanted;
    for (std::size_t i = 0; i < c.length; ++i) wanted += static_cast<char>('A' + i % 26);
    if (c.typed) {
      for (char ch : wanted) MessagePost(dialog, kMsgKey, kKeyChar, static_cast<unsigned char>(ch));
    } else {
      ControlSetText(dialog, 1002, wanted.c_str());
    }
    MessagePost(dialog, kMsgProbe, 0, 0);
    EXPECT_EQ(DialogProcess(dialog), 1u);
    EXPECT_EQ(text, wanted.substr(0, c.kept));
    EXPECT_EQ(win::Model::Get().Snapshot().refusals - refusalsBefore, c.refused);
    // A caller's buffer of 260 bytes gets the first 259 and the terminator.
    char buffer[260];
    EXPECT_EQ(ControlQueryText(dialog, 1002, sizeof buffer, buffer), 259u);
    EXPECT_EQ(std::string(buffer), wanted.substr(0, 259));
    WindowDestroy(dialog);
  }
}

}  // namespace
}  // namespace window_test
