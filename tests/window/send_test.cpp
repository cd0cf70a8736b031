// Sends across threads: the target's thread runs the procedure while it sits in a modal loop or
// in a window-system wait, and a waiting sender serves the sends to itself, so two threads
// sending to each other never deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "boundary/system.h"
#include "tests/window/window_support.h"

namespace window_test {
namespace {

class SendTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }
};

// Answers kMsgAsk with twice p1 and notes the thread it ran on.
struct Doubler {
  std::atomic<int> calls{0};
  std::thread::id ranOn;
  Script script;
  Doubler() {
    script.on = [this](WindowHandle, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
      if (message != kMsgAsk) return std::nullopt;
      ranOn = std::this_thread::get_id();
      ++calls;
      return 2 * p1;
    };
  }
};

TEST_F(SendTest, SendToThreadInItsModalLoop) {
  struct Case {
    const char* name;
    bool senderHasQueue;
  };
  const Case cases[] = {{"sender without a queue", false}, {"sender with a window-system queue", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doubler doubler;
    MessageResult answer = 0;
    std::thread sender;
    auto inner = doubler.script.on;
    doubler.script.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam p2) -> Reply {
      if (message == kMsgStart) {
        // The main thread is in the loop now; the sender asks, then ends the loop.
        sender = std::thread([&, self] {
          std::optional<ThreadWindowSystem> windowSystem;
          if (c.senderHasQueue) windowSystem.emplace();
          answer = MessageSend(self, kMsgAsk, 21, 0);
          MessageSend(self, kMsgDone, 0, 0);
        });
        return 0;
      }
      if (message == kMsgDone) {
        DialogDismiss(self, 1);
        return 0;
      }
      return inner(self, message, p1, p2);
    };
    WindowHandle dialog = LoadDialog(kInstallerDialog, doubler.script);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(MessagePost(dialog, kMsgStart, 0, 0));
    EXPECT_EQ(DialogProcess(dialog), 1u);
    sender.join();
    EXPECT_EQ(answer, 42u);
    EXPECT_EQ(doubler.ranOn, std::this_thread::get_id());
    WindowDestroy(dialog);
  }
}

TEST_F(SendTest, SendToThreadInEventWait) {
  // A window thread in a pause (the installer's Pause is an event wait) still answers sends.
  struct Case {
    const char* name;
    const char* timescale;
    std::uint32_t milliseconds;
  };
  const Case cases[] = {{"waiting forever", "0", kWaitForever}, {"waiting a minute", "1", 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("ARVOS_TIMESCALE", c.timescale);
    Doubler doubler;
    EventHandle loaded = 0, release = 0;
    ASSERT_EQ(EventCreate(&loaded), kNoError);
    ASSERT_EQ(EventCreate(&release), kNoError);
    std::atomic<WindowHandle> window{0};
    ReturnCode waited = 1;
    std::thread waiter([&] {
      ThreadWindowSystem windowSystem;
      window = LoadTemplate(kSmallDialog, doubler.script);
      EventPost(loaded);
      waited = EventWait(release, c.milliseconds);
      WindowDestroy(window);
    });
    ASSERT_EQ(EventWait(loaded, kWaitForever), kNoError);
    std::thread::id waiterId = waiter.get_id();
    EXPECT_EQ(MessageSend(window, kMsgAsk, 5, 0), 10u);
    EXPECT_EQ(MessageSend(window, kMsgAsk, 7, 0), 14u);
    EXPECT_EQ(EventPost(release), kNoError);
    waiter.join();
    EXPECT_EQ(waited, kNoError);
    EXPECT_EQ(doubler.calls, 2);
    EXPECT_EQ(doubler.ranOn, waiterId);
  }
}

TEST_F(SendTest, ThreadsSendingToEachOtherDoNotDeadlock) {
  struct Case {
    const char* name;
    bool atOnce;  // else A's send is answered by B only after B has sent back to A
  };
  const Case cases[] = {{"both send at once", true}, {"the answer sends back", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Side {
      Doubler doubler;
      std::atomic<WindowHandle> window{0};
      MessageResult answer = 0;
      std::thread::id id;
      EventHandle answered = 0;
    } a, b;
    ASSERT_EQ(EventCreate(&a.answered), kNoError);
    ASSERT_EQ(EventCreate(&b.answered), kNoError);
    // B's window asks A's window before it answers.
    auto plain = b.doubler.script.on;
    b.doubler.script.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam p2) -> Reply {
      if (message == kMsgAsk && !c.atOnce) return MessageSend(a.window, kMsgAsk, p1, 0) + 1;
      return plain(self, message, p1, p2);
    };
    std::barrier ready(2);
    auto run = [&](Side& self, Side& other, MessageParam ask) {
      ThreadWindowSystem windowSystem;
      self.id = std::this_thread::get_id();
      self.window = LoadTemplate(kSmallDialog, self.doubler.script);
      ready.arrive_and_wait();
      if (c.atOnce || &self == &a) self.answer = MessageSend(other.window, kMsgAsk, ask, 0);
      // Serves the other's send until it too has its answer.
      EventPost(self.answered);
      EventWait(other.answered, kWaitForever);
      WindowDestroy(self.window);
    };
    std::thread ta([&] { run(a, b, 3); }), tb([&] { run(b, a, 4); });
    ta.join();
    tb.join();
    if (c.atOnce) {
      EXPECT_EQ(a.answer, 6u);
      EXPECT_EQ(b.answer, 8u);
    } else {
      EXPECT_EQ(a.answer, 7u);  // B asked A for 2 * 3, and added 1
    }
    EXPECT_EQ(a.doubler.ranOn, a.id);
    if (c.atOnce) {
      EXPECT_EQ(b.doubler.ranOn, b.id);
    }
  }
}

}  // namespace
}  // namespace window_test
