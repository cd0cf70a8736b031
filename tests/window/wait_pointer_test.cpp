// The one rule of the wait pointer for displays that show a pointer: the active window is asked
// only while its thread waits for input, and asked again only once something besides the
// question happened, the display has a reason of its own, or the rest after a wait answer ended.
#include <atomic>
#include <chrono>
#include <thread>

#include "arvos/display/wait_pointer.h"
#include "arvos/window/queue.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

using arvos::display::WaitPointer;

class WaitPointerRule : public WindowTest {
 protected:
  // Opens a dialog that answers the pointer query with the wait pointer, on a thread of its
  // own, and returns once its loop waits for input.
  void OpenBusyDialog() {
    owner_ = std::thread([this] {
      ThreadWindowSystem ws;
      WindowHandle d = LoadDialog(kInstallerDialog, busy_);
      dialog_ = d;
      win::DialogProcess(d);
      win::WindowDestroy(d);
    });
    while (!queue_ || win::Model::Get().Snapshot().active != dialog_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (dialog_) queue_ = win::Model::Get().Read([&](const win::Windows& w) { return w.Find(dialog_)->queue; });
    }
    WaitsAgain();
  }

  // Until the dialog's thread waits for input again, as after answering a question.
  void WaitsAgain() {
    while (!win::StateOf(queue_).idle) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  void TearDown() override {
    if (dialog_) win::DialogDismiss(dialog_, 1);
    if (owner_.joinable()) owner_.join();
    WindowTest::TearDown();
  }

  // Whether the rule asks the dialog now, after its thread said again that it waits.
  bool AsksNow(WaitPointer& pointer, bool prompted = false) {
    WaitsAgain();
    pointer.Idle(queue_);
    bool asked = false;
    EXPECT_TRUE(pointer.Shows(prompted, &asked)) << "the busy dialog's wait pointer stands";
    return asked;
  }

  Script busy_;
  std::atomic<WindowHandle> dialog_{0};
  win::Queue* queue_ = nullptr;
  std::thread owner_;
};

TEST_F(WaitPointerRule, AskedAgainOnlyOnceSomethingBesidesTheQuestionHappened) {
  ASSERT_TRUE(OpenWindowSystem());
  OpenBusyDialog();
  WaitPointer pointer(std::chrono::hours(1));  // no rest ends here
  EXPECT_TRUE(AsksNow(pointer)) << "the first look asks";
  EXPECT_FALSE(AsksNow(pointer)) << "its own question brought the wait that signals now";
  EXPECT_TRUE(AsksNow(pointer, true)) << "a display's own reason (the mouse moved) asks";
  pointer.Changed();
  EXPECT_TRUE(AsksNow(pointer)) << "a change of the model asks";
  win::Post(dialog_, kMsgProbe, 0, 0);
  EXPECT_TRUE(AsksNow(pointer)) << "a message taken asks";
  EXPECT_FALSE(AsksNow(pointer));
}

TEST_F(WaitPointerRule, AWaitAnswerIsAskedAgainAfterTheRest) {
  ASSERT_TRUE(OpenWindowSystem());
  OpenBusyDialog();
  WaitPointer pointer(std::chrono::milliseconds(20));
  EXPECT_TRUE(AsksNow(pointer));
  ASSERT_TRUE(pointer.AskAgainAt().has_value()) << "a wait answer sets when to ask again";
  std::this_thread::sleep_until(*pointer.AskAgainAt());
  EXPECT_TRUE(AsksNow(pointer)) << "the rest ended";
}

}  // namespace
}  // namespace window_test
