// Message boxes and a person's keys: mnemonics, the default and the focused button, Escape and
// the close request (which answer only a box of one button), and a box without a queue.
#include <gtest/gtest.h>

#include <thread>

#include "tests/window/window_support.h"

namespace window_test {
namespace {

class BoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!OpenWindowSystem()) GTEST_SKIP() << kNeedsOwnDisplay;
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
      boxFound = Look(box, [](win::Window* w) { return w && w->isMessageBox; });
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

TEST_F(BoxTest, NoBoxOnAThreadWithoutQueue) {
  std::uint32_t answer = 99;
  std::thread([&] { answer = MessageBox(kDesktop, 0, "Continue?", "Ovani", 0, win::box::kYesNo); }).join();
  EXPECT_EQ(answer, win::kAnswerNone);
  EXPECT_TRUE(ModalStack().empty());
}

}  // namespace
}  // namespace window_test
