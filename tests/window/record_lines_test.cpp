// What a person's keys write to ARVOS_RECORD: what they did to the dialog, not the keys
// themselves. Edits of one field make one line with its last text; focus moves make none; a
// box's answer is written however it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arvos/display/recorder.h"
#include "tests/support/child_process.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

struct Key {
  std::uint32_t key;
  char ch = 0;
};

class RecordLinesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
    path_ = root_ + "/answers.txt";
    arvos::display::StartRecording(path_);
  }
  void TearDown() override {
    arvos::display::StopRecording();
    WindowTest::TearDown();
  }

  // Runs the small dialog modally and gives it the keys one after the other, each once the one
  // before and all it led to were handled; commands are taken without ending the dialog.
  void PressKeys(const std::vector<Key>& keys, const std::function<void(WindowHandle)>& prepare = {}) {
    std::size_t next = 0;
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam, MessageParam) -> Reply {
      switch (message) {
        case kMsgCommand: return 0;
        case kMsgStep:
          if (next == keys.size()) {
            DialogDismiss(self, 1);
            return 0;
          }
          MessagePost(self, kMsgKey, keys[next].key, static_cast<unsigned char>(keys[next].ch));
          ++next;
          MessagePost(self, kMsgStep, 0, 0);
          return 0;
        default: return std::nullopt;
      }
    };
    WindowHandle dialog = LoadTemplate(kSmallDialog, script);
    ASSERT_NE(dialog, 0u);
    if (prepare) prepare(dialog);
    MessagePost(dialog, kMsgStep, 0, 0);
    EXPECT_EQ(DialogProcess(dialog), 1u);
    WindowDestroy(dialog);
  }

  std::vector<std::string> Lines() const { return testing_support::SplitLines(ReadFile(path_)); }

  std::string path_;
};

TEST_F(RecordLinesTest, KeysAreWrittenAsWhatTheyDid) {
  PressKeys({{win::kKeyChar, 'a'}, {win::kKeyChar, 'b'}, {win::kKeyBackspace},  // one line: the field's text
             {win::kKeyTab},                                                     // a focus move: nothing
             {win::kKeySpace}, {win::kKeySpace},                                 // the check box set and cleared
             {win::kKeyBackTab}, {win::kKeyChar, 'z'}, {win::kKeyClearField},    // a new line, then emptied
             {win::kKeyClearField},                                              // no change: nothing
             {win::kKeyEnter},                                                   // the default button
             {win::kKeyEscape},                                                  // Escape, named as the key
             {win::kKeyAltChar, 'r'}});                                          // a mnemonic sets the box
  EXPECT_EQ(Lines(), (std::vector<std::string>{"type:11:a", "check:12", "uncheck:12", "type:11:", "press:1",
                                               "key:escape", "check:12"}));
}

// Keys that do nothing write nothing: Escape while Cancel is disabled, Enter on a disabled
// default button.
TEST_F(RecordLinesTest, KeysThatDoNothingWriteNothing) {
  PressKeys({{win::kKeyEscape}, {win::kKeyEnter}}, [](WindowHandle dialog) {
    ControlEnable(dialog, 2, false);
    ControlEnable(dialog, 1, false);
  });
  EXPECT_EQ(Lines(), std::vector<std::string>{});
}

// A box's answer is written as the word that gives it, whoever gave it.
TEST_F(RecordLinesTest, BoxAnswersAreWritten) {
  ASSERT_TRUE(OpenWindowSystem("no;ok"));
  arvos::display::StartRecording(path_);
  EXPECT_EQ(MessageBox(kDesktop, 0, "Go on?", "Q", 0, kBoxYesNo), kAnswerNo);
  EXPECT_EQ(MessageBox(kDesktop, 0, "Done.", "I", 0, kBoxOk), kAnswerOk);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"no", "ok"}));
}

}  // namespace
}  // namespace window_test
