// Per-thread message queues: posted messages, sends from other threads waiting to be served,
// and timers. A thread gets its queue from QueueCreate and serves it in its loops and waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "arvos/codes.h"
#include "arvos/window/messages.h"

namespace arvos::window {

struct QueuedMessage {
  WindowHandle window = 0;
  std::uint32_t message = 0;
  Param p1 = 0, p2 = 0;
};

class Queue;

// A send from another thread, waiting for the target's thread to run it. The answer is
// handed back under the sender's queue's lock (or the send's own, for a sender without a
// queue), so the sender cannot miss it.
struct PendingSend {
  QueuedMessage message;
  Result result = 0;
  bool done = false;
  Queue* replyQueue = nullptr;
  std::mutex mutex;
  std::condition_variable answered;
};

// What a queue's thread does, as the displays see it.
struct QueueState {
  bool idle = false;    // it waits for input with nothing posted or sent to it
  bool timers = false;  // a timer of it runs
  unsigned long activity = 0;
};

// One thread's queue. Its state is its own: every operation takes the queue's lock, and no
// lock of it is held outside these methods but by an event's post, which notifies a waiting
// thread through it (WaitForEvent: the event's lock first, then the queue's). The rules it
// keeps (Broken) are checked after its changes where checks are on.
class Queue {
 public:
  using Clock = std::chrono::steady_clock;

  // Adds a posted message at the end and wakes the thread.
  void Post(const QueuedMessage& message);
  // Takes a send from another thread to be served; false, untaken, once the queue is retired.
  bool Offer(PendingSend* send);
  // The first send waiting, taken out; null for none. Counts as activity, the pointer query
  // aside: a display's look must not count as work.
  PendingSend* TakeSend();
  // Hands `send`, whose sender is this queue's thread, its answer and wakes that thread.
  void Answer(PendingSend* send, Result result);
  // For this queue's thread waiting for the answer to `send`: true once it has come; false when
  // a send to this thread came meanwhile, to be served first.
  bool AwaitAnswer(const PendingSend& send);
  // The thread's own turn at its queue: the next posted message or due timer's tick into `out`
  // (true); false when a send waits (to be served), or after a wait for input, before which
  // `idle` is called without the lock. A wake-up that comes while `idle` runs is not slept through.
  bool TakeMessage(QueuedMessage* out, const std::function<void()>& idle);
  // The thread is leaving: sends waiting and to come are answered 0.
  void Retire();
  // Wakes the thread with no message (a dismissal, a change that may end its loop).
  void Wake();
  QueueState State();

  // Timers of this queue's windows, by window and id; starting one again restarts it. Stopping
  // one drops its tick still waiting; false when there was none. A window that goes takes its
  // timers with it.
  void StartTimer(WindowHandle window, std::uint32_t id, Clock::duration interval);
  bool StopTimer(WindowHandle window, std::uint32_t id);
  void RemoveTimersOf(WindowHandle window);

  // The shutdown request passes this queue's windows by.
  void LeaveOutOfShutdown();
  bool LeftOutOfShutdown();

  // The event wait of this queue's thread: sends are served while it waits.
  ReturnCode WaitForEvent(std::uint32_t event, std::uint32_t milliseconds, const std::function<void()>& serve);

 private:
  struct Timer {
    WindowHandle window;
    std::uint32_t id;
    Clock::duration interval;
    Clock::time_point due;
  };

  // Moves due timers into the posted messages; when the next one is due. Under the lock.
  Clock::time_point FireTimers();
  // The first rule broken, empty when none; under the lock.
  std::string Broken() const;
  void Check() const;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<QueuedMessage> posted_;
  std::deque<PendingSend*> sends_;
  std::vector<Timer> timers_;
  bool waiting_ = false;          // the thread waits for input in a loop
  unsigned long wakeups_ = 0;     // counts wake-ups that are not a message (dismissal, new timer)
  // Grows with every message taken and send served, the pointer query aside: a display that
  // sees the same count twice knows that the thread did nothing in between but answer it.
  unsigned long activity_ = 0;
  bool retired_ = false;          // its thread destroyed it: sends to it are answered 0 at once
  bool leftOutOfShutdown_ = false;
};

QueueState StateOf(Queue* queue);

// The calling thread's queue, or null.
Queue* CurrentQueue();
Queue* QueueCreate();
void QueueDestroy();
std::vector<Queue*> AllQueues();

// Puts a message at the end of a window's queue; false for no such window.
bool Post(WindowHandle window, std::uint32_t message, Param p1, Param p2);
// Runs the window's procedure and returns its answer: at once on the window's own thread, else
// by the window's thread while this one waits, serving sends to itself meanwhile.
Result Send(WindowHandle window, std::uint32_t message, Param p1, Param p2);
// Runs a message's window procedure (or the built-in behaviour of a control).
Result Dispatch(const QueuedMessage& message);

// Waits for the next posted message or due timer of the calling thread's queue, serving
// sends meanwhile. Each time the thread begins to wait with nothing to do, the display is
// told (ModelObserver::Idle). Returns false, without a message, once `stop()` is true (checked after
// every send served and whenever the queue is woken).
template <typename Stop>
bool NextMessage(QueuedMessage* out, Stop stop);
bool NextMessageUntil(QueuedMessage* out, bool (*stop)(void*), void* context);

// Serves the sends waiting in the calling thread's queue.
void ServeSends();
// Wakes a queue's thread (after a change that may end its loop).
void Wake(Queue* queue);

// Timers: repeated every interval (under ARVOS_TIMESCALE) until stopped; stopping one drops
// its tick still waiting in the queue.
bool TimerStart(WindowHandle window, std::uint32_t id, std::uint32_t milliseconds);
bool TimerStop(WindowHandle window, std::uint32_t id);

// The quit message to the modal windows of the queues `whose` picks; how many were asked.
std::size_t AskModalWindowsToQuit(const std::function<bool(Queue&)>& whose);
// The shutdown request: the quit message to the modal windows of every queue not left out of
// it. Returns how many windows were asked.
std::size_t ShutdownRequest();

// The window-system form of the event wait: serves sends while it waits.
ReturnCode EventWaitServing(std::uint32_t event, std::uint32_t milliseconds);

template <typename Stop>
bool NextMessage(QueuedMessage* out, Stop stop) {
  return NextMessageUntil(out, [](void* c) { return (*static_cast<Stop*>(c))(); }, &stop);
}

}  // namespace arvos::window
