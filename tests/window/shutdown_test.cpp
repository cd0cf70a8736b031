// The shutdown request reaches the modal windows of every queue but those left out of it.
#include <atomic>
#include <thread>

#include "boundary/system.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

class ShutdownTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }
};

TEST_F(ShutdownTest, ReachesEveryQueueButThoseLeftOut) {
  EventHandle ready = 0;
  ASSERT_EQ(EventCreate(&ready), kNoError);
  // Written on the worker's thread and read on the main one, hence atomic.
  std::atomic<WindowHandle> workerDialog{0};
  std::atomic<MessageResult> workerResult{0};
  std::atomic<std::uint32_t> asked{0};
  std::thread worker;

  Script mainScript;
  // The shutdown is asked for from inside the main dialog's own loop, so that this dialog is modal
  // when the request goes out.
  mainScript.on = [&](WindowHandle, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    if (message != kMsgStart) return std::nullopt;
    worker = std::thread([&] {
      ThreadWindowSystem windowSystem;
      // Done before the worker has a dialog, so its queue is already left out when the request
      // comes.
      ASSERT_TRUE(QueueExcludeFromShutdown(windowSystem.queue));
      Script workerScript;
      workerScript.on = [&](WindowHandle self, std::uint32_t m, MessageParam, MessageParam) -> Reply {
        if (m != kMsgStart) return std::nullopt;
        workerDialog = self;
        EventPost(ready);  // its modal loop runs
        return 0;
      };
      WindowHandle dialog = LoadTemplate(kSmallDialog, workerScript);
      MessagePost(dialog, kMsgStart, 0, 0);
      workerResult = DialogProcess(dialog);
      WindowDestroy(dialog);
    });
    // Without this wait the request could come before the worker's loop runs, and an untouched
    // dialog would prove nothing.
    EventWait(ready, kWaitForever);
    asked = SystemShutdown();
    return 0;
  };
  WindowHandle dialog = LoadTemplate(kSmallDialog, mainScript);
  ASSERT_TRUE(MessagePost(dialog, kMsgStart, 0, 0));
  // The quit message ends the main dialog's loop as a close request would.
  EXPECT_EQ(DialogProcess(dialog), 2u);
  // Only the main dialog was asked.
  EXPECT_EQ(asked, 1u);
  ASSERT_NE(workerDialog.load(), 0u);
  EXPECT_TRUE(Look(workerDialog, [](const win::Window* w) { return w && w->modal && !w->dismissed; }));
  // The request passed the worker by, so its loop must be ended here, or the join would never
  // return.
  ASSERT_TRUE(DialogDismiss(workerDialog, 7));
  worker.join();
  EXPECT_EQ(workerResult, 7u);
}

}  // namespace
}  // namespace window_test
