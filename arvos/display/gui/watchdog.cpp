#include "arvos/display/gui/watchdog.h"

#include <pthread.h>

#include <algorithm>

namespace arvos::display::gui {

Watchdog::Watchdog(Clock::duration bound, std::function<void()> expired)
    : bound_(bound), expired_(std::move(expired)) {
  thread_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "arvos-gui-watch");
    Run();
  });
}

void Watchdog::Begin(Slot slot, Clock::time_point since) {
  std::lock_guard lock(mutex_);
  if (!busy_[slot] || since < since_[slot]) since_[slot] = since;
  busy_[slot] = true;
  if (waiting_) wake_.notify_all();
}

void Watchdog::End(Slot slot) {
  std::lock_guard lock(mutex_);
  busy_[slot] = false;
  if (timing_ && !Busy()) wake_.notify_all();
}

bool Watchdog::Busy() const {
  for (bool busy : busy_)
    if (busy) return true;
  return false;
}

bool Watchdog::Deadline(Clock::time_point* deadline) const {
  bool any = false;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!busy_[slot]) continue;
    // Testing any first keeps the caller's unset deadline from being read.
    if (!any || since_[slot] + bound_ < *deadline) *deadline = since_[slot] + bound_;
    any = true;
  }
  return any;
}

void Watchdog::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  // The callback may end up here on the watchdog's own thread, which cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Watchdog::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Clock::time_point deadline;
    if (!Deadline(&deadline)) {
      waiting_ = true;
      wake_.wait(lock, [&] { return stopping_ || Deadline(&deadline); });
      waiting_ = false;
      continue;
    }
    // Woken at the deadline seen (stretches begun since are looked at then), or as soon as
    // nothing is watched any more, and meanwhile every kLook, to see whether the process runs.
    Clock::time_point look = std::min(deadline, Clock::now() + kLook);
    timing_ = true;
    wake_.wait_until(lock, look, [&] { return stopping_ || !Busy(); });
    timing_ = false;
    Clock::time_point now = Clock::now();
    if (stopping_ || !Busy()) continue;
    // Woken far later than asked, the watchdog takes it that the process itself did not run
    // (stopped by Ctrl+Z or a debugger, or starved): the window's thread could not take an
    // answer meanwhile, and each running stretch begins again.
    if (now - look > kLate) {
      for (int slot = 0; slot < kSlots; ++slot)
        if (busy_[slot]) since_[slot] = now;
      continue;
    }
    if (!Deadline(&deadline) || now < deadline) continue;
    lock.unlock();
    expired_();
    return;
  }
}

}  // namespace arvos::display::gui
