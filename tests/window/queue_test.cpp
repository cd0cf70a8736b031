// A queue's windows go with its thread, a post that comes late finds no freed memory, and the
// display is told when the thread begins to wait with nothing to do.
#include <atomic>
#include <memory>
#include <thread>

#include "arvos/window/queue.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

class QueueTest : public WindowTest {};

TEST_F(QueueTest, AThreadEndingWithoutDestroyingItsQueueTakesItsWindowsAlong) {
  WindowHandle dialog = 0;
  Script script;
  std::thread([&] {
    // No QueueDestroy and no WindowTerminate: the thread simply ends.
    AnchorHandle anchor = WindowInitialize(0);
    ASSERT_NE(QueueCreate(anchor, 0), 0u);
    dialog = LoadTemplate(kSmallDialog, script);
  }).join();
  ASSERT_NE(dialog, 0u);
  EXPECT_FALSE(Exists(dialog));
  EXPECT_FALSE(MessagePost(dialog, kMsgStart, 0, 0));
}

TEST_F(QueueTest, APostToAWindowOfADestroyedQueueIsRefused) {
  WindowHandle dialog = 0;
  Script script;
  std::thread([&] {
    ThreadWindowSystem windowSystem;
    dialog = LoadTemplate(kSmallDialog, script);
  }).join();
  EXPECT_FALSE(MessagePost(dialog, kMsgStart, 0, 0));
  EXPECT_EQ(MessageSend(dialog, kMsgStart, 0, 0), 0u);
}

// Counts the queue's signals that its thread waits, and whether the queue said it was idle then.
class IdleRecorder : public win::ModelObserver {
 public:
  void Idle(win::Queue* queue) override {
    if (!win::StateOf(queue).idle) ++notIdle;
    ++signals;
  }
  std::atomic<int> signals{0}, notIdle{0};
};

TEST_F(QueueTest, TheThreadSignalsOnlyWhenItBeginsToWaitWithNothingToDo) {
  ASSERT_TRUE(OpenWindowSystem());
  auto recorder = std::make_shared<IdleRecorder>();
  win::Model::Get().SetObserver(recorder);
  int taken = 0;
  Script script;
  script.on = [&](WindowHandle dialog, std::uint32_t message, MessageParam, MessageParam) -> Reply {
    if (message != kMsgStep) return std::nullopt;
    if (++taken == 3) DialogDismiss(dialog, 1);
    return 0;
  };
  WindowHandle dialog = LoadTemplate(kSmallDialog, script);
  ASSERT_NE(dialog, 0u);
  // Three messages waiting: the loop takes them one after another and never waits.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(MessagePost(dialog, kMsgStep, 0, 0));
  EXPECT_EQ(DialogProcess(dialog), 1u);
  EXPECT_EQ(recorder->signals, 0);

  // Nothing waiting: the loop waits, says so once, and a send from another thread wakes it.
  taken = 2;
  std::thread sender([&] {
    while (recorder->signals == 0) std::this_thread::yield();
    MessageSend(dialog, kMsgStep, 0, 0);
  });
  EXPECT_EQ(DialogProcess(dialog), 1u);
  sender.join();
  EXPECT_EQ(recorder->signals, 1);
  EXPECT_EQ(recorder->notIdle, 0);
  WindowDestroy(dialog);
}

}  // namespace
}  // namespace window_test
