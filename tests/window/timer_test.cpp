// Timers under ARVOS_TIMESCALE: repeated until stopped, no tick after TimerStop, and what is
// refused.
#include <gtest/gtest.h>

#include <map>

#include "tests/window/window_support.h"

namespace window_test {
namespace {

constexpr std::uint32_t kWatch = 99;  // a timer that ends the loop after a few ticks of its own
constexpr int kWatchTicks = 5;

class TimerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenWindowSystem());
  }

  // Runs the dialog with the timers of `start` (id, milliseconds) started before its loop;
  // `onTick` sees every tick but the watch's. The loop ends after the watch timer (0 ms, started
  // by `onTick` answering true) has ticked a few times. Returns the ticks of each id.
  std::map<std::uint32_t, int> RunTimers(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& start,
                                         const std::function<bool(WindowHandle, std::uint32_t)>& onTick) {
    std::map<std::uint32_t, int> ticks;
    Script script;
    script.on = [&](WindowHandle self, std::uint32_t message, MessageParam p1, MessageParam) -> Reply {
      if (message != kMsgTimer) return std::nullopt;
      auto id = static_cast<std::uint32_t>(p1);
      ++ticks[id];
      if (id == kWatch) {
        if (ticks[id] == kWatchTicks) {
          TimerStop(self, kWatch);
          DialogDismiss(self, 1);
        }
      } else if (onTick(self, id)) {
        TimerStart(self, kWatch, 0);
      }
      return 0;
    };
    WindowHandle dialog = LoadDialog(kInstallerDialog, script);
    EXPECT_NE(dialog, 0u);
    for (auto [id, milliseconds] : start) EXPECT_TRUE(TimerStart(dialog, id, milliseconds));
    EXPECT_EQ(DialogProcess(dialog), 1u);
    WindowDestroy(dialog);
    return ticks;
  }
};

TEST_F(TimerTest, RepeatedUntilStoppedUnderTheTimeScale) {
  struct Case {
    const char* name;
    const char* timescale;
    bool slowTicks;  // the minute's timer ticked while the 0 ms one ticked five times
  };
  const Case cases[] = {
      {"scale 0: every timer fires at once", "0", true},
      {"scale 1: a minute's timer stays quiet", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("ARVOS_TIMESCALE", c.timescale);
    int fastTicks = 0;
    bool stoppedTwice = true;
    auto ticks = RunTimers({{1, 0}, {2, 60000}}, [&](WindowHandle dialog, std::uint32_t id) {
      if (id != 1 || ++fastTicks != 5) return false;
      EXPECT_TRUE(TimerStop(dialog, 1));
      stoppedTwice = TimerStop(dialog, 1);
      return true;
    });
    EXPECT_EQ(ticks[1], 5);  // none after it was stopped
    EXPECT_FALSE(stoppedTwice);
    EXPECT_EQ(ticks[2] > 0, c.slowTicks);
    EXPECT_EQ(ticks[kWatch], kWatchTicks);
  }
}

TEST_F(TimerTest, NoTickAfterStopEvenWhenOneWasWaiting) {
  // Two timers due together queue a tick each; the first tick's handler stops the other timer,
  // whose tick is then already waiting in the queue.
  std::uint32_t stopped = 0;
  auto ticks = RunTimers({{1, 0}, {2, 0}}, [&](WindowHandle dialog, std::uint32_t id) {
    if (stopped) return false;
    stopped = id == 1 ? 2 : 1;
    EXPECT_TRUE(TimerStop(dialog, stopped));
    return true;
  });
  ASSERT_NE(stopped, 0u);
  EXPECT_EQ(ticks[stopped], 0);
}

TEST_F(TimerTest, RefusedWithoutWindowOrTimer) {
  Script script;
  WindowHandle dialog = LoadDialog(kInstallerDialog, script);
  ASSERT_NE(dialog, 0u);
  constexpr WindowHandle kNoWindow = 0x7FFFFF;
  EXPECT_FALSE(TimerStart(kNoWindow, 1, 0));
  EXPECT_FALSE(TimerStop(kNoWindow, 1));
  EXPECT_FALSE(TimerStop(dialog, 1));  // never started
  EXPECT_TRUE(TimerStart(dialog, 1, 0));
  EXPECT_TRUE(WindowDestroy(dialog));
  EXPECT_FALSE(TimerStop(dialog, 1));  // went with its window
}

}  // namespace
}  // namespace window_test
