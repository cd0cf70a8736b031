/*
 * Decides whether the wait pointer shows, from the system pointer, the active window's answer and
 * what was shown last. Waiting threads enter their queue in a set guarded by a mutex. A question
 * takes the queue out again, so the next one needs a new signal.
 */
#include "arvos/display/wait_pointer.h"

#include "arvos/window/queue.h"

namespace arvos::display {

void WaitPointer::Idle(window::Queue* queue) {
  std::lock_guard lock(idleMutex_);
  idle_.insert(queue);
}

bool WaitPointer::Signalled(window::Queue* queue) {
  std::lock_guard lock(idleMutex_);
  return idle_.count(queue) > 0;
}

void WaitPointer::Forget(window::Queue* queue) {
  std::lock_guard lock(idleMutex_);
  idle_.erase(queue);
}

bool WaitPointer::Shows(bool prompted, bool* asked) {
  *asked = false;
  window::WindowHandle active = 0;
  window::Queue* queue = nullptr;
  bool wait = false;
  window::Model::Get().Read([&](const window::Windows& windows) {
    active = windows.Active();
    if (const window::Window* w = windows.Find(active)) queue = w->queue;
    wait = windows.Pointer() == window::kPointerWait;
  });
  window::QueueState state = window::StateOf(queue);
  bool waiting = queue && Signalled(queue) && state.idle;
  Look look{active, state.activity, changes_.load()};
  bool rested = askAgainAt_ && Clock::now() >= *askAgainAt_;
  bool fresh = prompted || look != lastAsked_ || rested;
  if (waiting && !wait && fresh) {
    // Withdrawn before the send, so that a signal arriving while the window answers still counts
    // for the next question.
    Forget(queue);
    *asked = true;
    wait = window::Send(active, window::msg::kPointerQuery, 0, 0) == window::kPointerWait;
    lastAsked_ = look;
    askAgainAt_.reset();
    if (wait) askAgainAt_ = Clock::now() + rest_;
  } else if (waiting && !wait) {
    wait = shown_;
  } else if (queue && !waiting) {
    // A wait pointer already shown stays while the thread is busy, even if the system pointer has
    // changed back.
    wait = wait || shown_;
  }
  shown_ = wait;
  return wait;
}

}  // namespace arvos::display
