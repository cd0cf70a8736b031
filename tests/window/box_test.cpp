// Message boxes and a person's keys: mnemonics, the default and the focused button, Escape and
// the close request (which answer only a box of one button), and a box without a queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "tests/window/window_support.h"

namespace window_test {
namespace {

class BoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }
};

// One input to the box: a key, or (message kMsgClose) a close request.
struct Input {
  std::uint32_t message;
  std::uint32_t key = 0;
  char ch = 0;
};

TEST_F(BoxTest, KeysAnswerTheBox) {
  namespace box = win::box;
  const Input close{kMsgClose};
  auto key = [](std::uint32_t k, char c = 0) { return Input{kMsgKey, k, c}; };
  struct Case {
    const char* name;
    std::uint32_t style;
    std::vector<Input> inputs;
    std::uint32_t answer;
  };
  const Case cases[] = {
      {"alt+n presses ~No", box::kYesNo, {key(win::kKeyAltChar, 'n')}, win::kAnswerNo},
      {"a plain y presses ~Yes", box::kYesNo | box::kDefault2, {key(win::kKeyChar, 'y')}, win::kAnswerYes},
      {"enter presses the default, here the second", box::kYesNo | box::kDefault2, {key(win::kKeyEnter)},
       win::kAnswerNo},
      {"tab to No, enter presses the focused button", box::kYesNo, {key(win::kKeyTab), key(win::kKeyEnter)},
       win::kAnswerNo},
      {"space presses the focused button, the default", box::kYesNo | box::kDefault2, {key(win::kKeySpace)},
       win::kAnswerNo},
      {"escape does not answer a yes/no box", box::kYesNo, {key(win::kKeyEscape), key(win::kKeyChar, 'n')},
       win::kAnswerNo},
      {"escape answers a box of one button", box::kOk, {key(win::kKeyEscape)}, win::kAnswerOk},
      {"a close request answers a box of one button", box::kEnter | box::kIconError, {close}, win::kAnswerEnter},
      {"a close request does not answer a yes/no box", box::kYesNo, {close, key(win::kKeyChar, 'n')},
       win::kAnswerNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A window of this thread that the box's own loop serves: from there the inputs reach the
    // box before it ever waits, so the headless display never answers it first.
    bool boxFound = false;
    Script helperScript;
    helperScript.on = [&](WindowHandle, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      if (message != kMsgStart) return std::nullopt;
      WindowHandle box = ModalStack().back();
      boxFound = Look(box, [](const win::Window* w) { return w && w->isMessageBox; });
      for (const Input& input : c.inputs)
        MessagePost(box, input.message, input.key, static_cast<unsigned char>(input.ch));
      return 0;
    };
    WindowHandle helper = LoadTemplate(kSmallDialog, helperScript);
    ASSERT_NE(helper, 0u);
    ASSERT_TRUE(MessagePost(helper, kMsgStart, 0, 0));
    EXPECT_EQ(MessageBox(kDesktop, 0, "Continue?", "Ovani", 0, c.style), c.answer);
    EXPECT_TRUE(boxFound);
    WindowDestroy(helper);
  }
}

// Over a box the pointer is its owner's: a busy owner shows the wait pointer there too, and a
// box without an owner the arrow. Its buttons, one or two, stand centred in its width.
TEST_F(BoxTest, BoxSpeaksForItsOwnersPointerAndCentresItsButtons) {
  struct Case {
    const char* name;
    bool owned;
    std::uint32_t style;
    MessageResult pointer;
  };
  const Case cases[] = {
      {"owned by a busy dialog, two buttons", true, win::box::kYesNo, kSystemPointerWait},
      {"without an owner, one button", false, win::box::kOk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script ownerScript;
    ownerScript.handsOff = true;  // answers the wait pointer
    WindowHandle owner = c.owned ? LoadTemplate(kSmallDialog, ownerScript) : 0;
    MessageResult pointer = 99;
    int left = -1, right = -1;
    Script helperScript;
    helperScript.on = [&](WindowHandle, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      if (message != kMsgStart) return std::nullopt;
      WindowHandle box = ModalStack().back();
      pointer = MessageSend(box, kMsgPointerQuery, 0, 0);
      win::Model::Get().Read([&](const win::Windows& windows) {
        const win::Window* w = windows.Find(box);
        int first = w->cx, last = 0;
        for (WindowHandle h : w->children)
          if (const win::Window* b = windows.Find(h); b && b->kind == win::WindowKind::kButton)
            first = std::min(first, b->x), last = std::max(last, b->x + b->cx);
        left = first, right = w->cx - last;
      });
      MessagePost(box, kMsgKey, win::kKeyEnter, 0);
      return 0;
    };
    WindowHandle helper = LoadTemplate(kSmallDialog, helperScript);
    ASSERT_NE(helper, 0u);
    ASSERT_TRUE(MessagePost(helper, kMsgStart, 0, 0));
    MessageBox(kDesktop, owner, "Continue?", "Ovani", 0, c.style);
    EXPECT_EQ(pointer, c.pointer);
    EXPECT_GT(left, 0);
    EXPECT_LE(std::abs(left - right), 2) << "left " << left << ", right " << right;
    WindowDestroy(helper);
    if (owner) WindowDestroy(owner);
  }
}

TEST_F(BoxTest, NoBoxOnAThreadWithoutQueue) {
  std::uint32_t answer = 99;
  std::thread([&] { answer = MessageBox(kDesktop, 0, "Continue?", "Ovani", 0, win::box::kYesNo); }).join();
  EXPECT_EQ(answer, win::kAnswerNone);
  EXPECT_TRUE(ModalStack().empty());
}

}  // namespace
}  // namespace window_test
