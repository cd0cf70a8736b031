// A queue's windows go with its thread, and a post that comes late finds no freed memory.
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

}  // namespace
}  // namespace window_test
