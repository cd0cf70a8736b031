// When a display shows the wait pointer: one rule for every display that shows a pointer.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>

#include "arvos/window/model.h"

namespace arvos::display {

// The wait pointer shows while the system pointer is set to it. Otherwise the active window's
// answer to the pointer query decides, asked only once its thread has said that it waits for
// input and while it still does, so the display never blocks on a thread at work (such a thread
// keeps the pointer it had). The window is asked again only after something besides the
// question happened (a message taken, a send served, a change of the model), when the display
// has a reason of its own (the mouse moved), or after a rest while the answer was the wait
// pointer, as a resting pointer would be.
class WaitPointer {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a wait answer stands before the window is asked again.
  static constexpr std::chrono::milliseconds kRest{250};
  explicit WaitPointer(Clock::duration rest = kRest) : rest_(rest) {}

  // A queue's thread began to wait for input. Any thread.
  void Idle(window::Queue* queue);
  // The model changed. Any thread.
  void Changed() { ++changes_; }

  // Whether the wait pointer shows now; `prompted`: the display has a reason of its own to ask.
  // `asked` tells whether the active window was asked. The display's own thread only.
  bool Shows(bool prompted, bool* asked);
  // When the window is asked again though nothing else happens: the rest after a wait answer.
  std::optional<Clock::time_point> AskAgainAt() const { return askAgainAt_; }

 private:
  // What the last question saw: the same again means that nothing but the question happened.
  struct Look {
    window::WindowHandle active = 0;
    unsigned long activity = 0, changes = 0;
    bool operator==(const Look&) const = default;
  };
  bool Signalled(window::Queue* queue);
  void Forget(window::Queue* queue);

  const Clock::duration rest_;
  std::atomic<unsigned long> changes_{0};
  std::mutex idleMutex_;
  std::set<window::Queue*> idle_;  // queues whose thread began to wait since the last question
  // The display's thread's own.
  std::optional<Look> lastAsked_;
  std::optional<Clock::time_point> askAgainAt_;
  bool shown_ = false;  // the pointer last shown was the wait pointer
};

}  // namespace arvos::display
