// Tells when the window's thread has been inside the window system for too long: an X server
// that stops answering leaves that thread waiting for ever in a round trip, which no call of
// its own can bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace arvos::display::gui {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // `expired` is called once, on the watchdog's own thread, when a stretch lasts longer than
  // `bound`; the watchdog then ends.
  Watchdog(Clock::duration bound, std::function<void()> expired);
  ~Watchdog() { Stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // What is watched, each on its own clock: the window's thread at work with the window system,
  // and a wake sent to it through the window system and not yet taken.
  enum Slot { kWork, kWake, kSlots };

  // A stretch begins, or ends. Cheap: the watchdog is woken only when it had nothing to watch,
  // or has nothing left to watch (so that an idle window leaves no timer running). A stretch
  // may be counted from a moment already past (`since`); one that runs keeps its earlier start.
  void Begin(Slot slot = kWork) { Begin(slot, Clock::now()); }
  void Begin(Slot slot, Clock::time_point since);
  void End(Slot slot = kWork);
  // Ends the watchdog's thread; a stretch still running no longer counts.
  void Stop();

 private:
  void Run();

  const Clock::duration bound_;
  std::function<void()> expired_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // The earliest deadline of the stretches running; false when none runs.
  bool Deadline(Clock::time_point* deadline) const;
  bool Busy() const;
  // While a stretch runs the watchdog looks this often, and a look this much later than asked
  // is a time the process did not run.
  static constexpr std::chrono::milliseconds kLook{500};
  static constexpr std::chrono::seconds kLate{1};

  bool busy_[kSlots] = {};
  Clock::time_point since_[kSlots];
  bool waiting_ = false;  // the watchdog sleeps until a stretch begins
  bool timing_ = false;   // the watchdog sleeps until a deadline
  bool stopping_ = false;
  std::thread thread_;
};

// Marks one stretch of work with the window system.
class Stretch {
 public:
  explicit Stretch(Watchdog* watchdog) : watchdog_(watchdog) { watchdog_->Begin(Watchdog::kWork); }
  ~Stretch() { watchdog_->End(Watchdog::kWork); }
  Stretch(const Stretch&) = delete;
  Stretch& operator=(const Stretch&) = delete;

 private:
  Watchdog* watchdog_;
};

}  // namespace arvos::display::gui
