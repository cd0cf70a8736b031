#include "arvos/window/queue.h"

#include <algorithm>
#include <memory>

#include "arvos/system.h"
#include "arvos/window/model.h"

namespace arvos::window {
namespace {

// The calling thread's queue. A thread that ends without destroying its queue has it destroyed
// on the way out, so its windows never outlive it.
struct QueueHolder {
  std::unique_ptr<Queue> queue;
  ~QueueHolder() { QueueDestroy(); }
  Queue* get() const { return queue.get(); }
  explicit operator bool() const { return queue != nullptr; }
};

thread_local QueueHolder tQueue;

std::mutex gQueuesMutex;
std::vector<Queue*> gQueues;
// Destroyed queues are kept: another thread may have looked one up just before, and its late
// post then lands in a queue nobody serves instead of in freed memory. A queue is small, and a
// process makes few.
std::vector<std::unique_ptr<Queue>> gRetiredQueues;

// The window's queue and procedure, looked up under the model lock.
bool Target(WindowHandle handle, Queue** queue, Procedure* procedure) {
  return Model::Get().Read([&](const Windows& windows) {
    const Window* window = windows.Find(handle);
    if (!window) return false;
    const Window* frame = windows.FrameOf(window);
    *queue = window->queue;
    *procedure = frame ? frame->procedure : nullptr;
    return *queue != nullptr;
  });
}

// Hands a send its answer, under the lock its sender waits with.
void Reply(PendingSend* send, Result result) {
  Queue* reply = send->replyQueue;
  std::lock_guard lock(reply ? reply->mutex : send->mutex);
  send->result = result;
  send->done = true;
  if (reply) reply->wake.notify_all();
  else send->answered.notify_all();
}

// Moves due timers into the posted messages; the caller holds the queue's mutex.
Queue::Clock::time_point FireTimers(Queue& q) {
  auto now = Queue::Clock::now();
  auto next = Queue::Clock::time_point::max();
  for (auto& timer : q.timers) {
    if (timer.due <= now) {
      bool queued = std::any_of(q.posted.begin(), q.posted.end(), [&](const QueuedMessage& m) {
        return m.window == timer.window && m.message == msg::kTimer && m.p1 == timer.id;
      });
      // Like any timer: one tick waits in the queue at a time, however late it is taken.
      if (!queued) q.posted.push_back({timer.window, msg::kTimer, timer.id, 0});
      timer.due = now + std::max(timer.interval, Queue::Clock::duration(std::chrono::milliseconds(1)));
    }
    next = std::min(next, timer.due);
  }
  return next;
}

}  // namespace

Queue* CurrentQueue() { return tQueue.get(); }

QueueState StateOf(Queue* queue) {
  if (!queue) return {};
  std::lock_guard lock(queue->mutex);
  return {queue->waiting && queue->posted.empty() && queue->sends.empty(), !queue->timers.empty(), queue->activity};
}

Queue* QueueCreate() {
  if (tQueue) return tQueue.get();
  tQueue.queue = std::make_unique<Queue>();
  std::lock_guard lock(gQueuesMutex);
  gQueues.push_back(tQueue.get());
  return tQueue.get();
}

void QueueDestroy() {
  if (!tQueue) return;
  ServeSends();
  // Windows cannot outlive the thread that serves them.
  Model::Get().Change([](Windows& windows) { windows.RemoveServedBy(tQueue.get()); });
  {
    // A send that found the queue before its windows went is answered here, or its sender
    // would wait for ever.
    Queue* q = tQueue.get();
    std::lock_guard lock(q->mutex);
    q->retired = true;
    for (PendingSend* send : q->sends) Reply(send, 0);
    q->sends.clear();
  }
  std::lock_guard lock(gQueuesMutex);
  std::erase(gQueues, tQueue.get());
  gRetiredQueues.push_back(std::move(tQueue.queue));
}

std::vector<Queue*> AllQueues() {
  std::lock_guard lock(gQueuesMutex);
  return gQueues;
}

void Wake(Queue* queue) {
  if (!queue) return;
  std::lock_guard lock(queue->mutex);
  ++queue->wakeups;
  queue->wake.notify_all();
}

bool Post(WindowHandle window, std::uint32_t message, Param p1, Param p2) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  if (!Target(window, &queue, &procedure)) return false;
  std::lock_guard lock(queue->mutex);
  queue->posted.push_back({window, message, p1, p2});
  queue->wake.notify_all();
  return true;
}

Result Send(WindowHandle window, std::uint32_t message, Param p1, Param p2) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  if (!Target(window, &queue, &procedure)) return 0;
  Queue* self = tQueue.get();
  if (queue == self) return Dispatch({window, message, p1, p2});

  PendingSend send;
  send.message = {window, message, p1, p2};
  send.replyQueue = self;
  {
    std::lock_guard lock(queue->mutex);
    if (queue->retired) return 0;
    queue->sends.push_back(&send);
    queue->wake.notify_all();
  }
  if (!self) {
    std::unique_lock lock(send.mutex);
    send.answered.wait(lock, [&] { return send.done; });
    return send.result;
  }
  // The sender keeps serving sends to itself, or two threads sending to each other would deadlock.
  for (;;) {
    ServeSends();
    std::unique_lock lock(self->mutex);
    if (send.done) return send.result;
    if (self->sends.empty()) self->wake.wait(lock);
  }
}

void ServeSends() {
  Queue* q = tQueue.get();
  if (!q) return;
  for (;;) {
    PendingSend* send = nullptr;
    {
      std::lock_guard lock(q->mutex);
      if (q->sends.empty()) return;
      send = q->sends.front();
      q->sends.pop_front();
      // The pointer query asks and changes nothing: a display's look must not count as work.
      if (send->message.message != msg::kPointerQuery) ++q->activity;
    }
    Reply(send, Dispatch(send->message));
  }
}

bool NextMessageUntil(QueuedMessage* out, bool (*stop)(void*), void* context) {
  Queue* q = tQueue.get();
  if (!q) return false;
  for (;;) {
    ServeSends();
    if (stop(context)) return false;
    std::unique_lock lock(q->mutex);
    auto next = FireTimers(*q);
    if (!q->posted.empty()) {
      *out = q->posted.front();
      q->posted.pop_front();
      ++q->activity;
      return true;
    }
    if (!q->sends.empty()) continue;
    q->waiting = true;
    // A wake-up while the display is told of the wait (a dismissal from another thread, a new
    // timer) must not be slept through.
    unsigned long seen = q->wakeups;
    lock.unlock();
    Notify(&ModelObserver::Idle, q);
    lock.lock();
    if (q->posted.empty() && q->sends.empty() && q->wakeups == seen) {
      if (next == Queue::Clock::time_point::max()) q->wake.wait(lock);
      else q->wake.wait_until(lock, next);
    }
    q->waiting = false;
  }
}

bool TimerStart(WindowHandle window, std::uint32_t id, std::uint32_t milliseconds) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  if (!Target(window, &queue, &procedure)) return false;
  auto interval = std::chrono::duration_cast<Queue::Clock::duration>(ScaledWait(milliseconds));
  std::lock_guard lock(queue->mutex);
  std::erase_if(queue->timers, [&](const Queue::Timer& t) { return t.window == window && t.id == id; });
  queue->timers.push_back({window, id, interval, Queue::Clock::now() + interval});
  ++queue->wakeups;
  queue->wake.notify_all();
  return true;
}

bool TimerStop(WindowHandle window, std::uint32_t id) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  if (!Target(window, &queue, &procedure)) return false;
  std::lock_guard lock(queue->mutex);
  // A tick already queued goes too: after TimerStop no tick of the timer arrives.
  std::erase_if(queue->posted, [&](const QueuedMessage& m) {
    return m.window == window && m.message == msg::kTimer && m.p1 == id;
  });
  return std::erase_if(queue->timers, [&](const Queue::Timer& t) { return t.window == window && t.id == id; }) > 0;
}

std::size_t AskModalWindowsToQuit(const std::function<bool(const Queue&)>& whose) {
  std::vector<WindowHandle> asked = Model::Get().Read([&whose](const Windows& windows) {
    std::vector<WindowHandle> handles;
    for (WindowHandle handle : windows.ModalWindows()) {
      const Window* w = windows.Find(handle);
      if (w && w->queue && whose(*w->queue)) handles.push_back(handle);
    }
    return handles;
  });
  for (WindowHandle handle : asked) Post(handle, msg::kQuit, 0, 0);
  return asked.size();
}

std::size_t ShutdownRequest() {
  return AskModalWindowsToQuit([](const Queue& queue) { return !queue.excludedFromShutdown; });
}

ReturnCode EventWaitServing(std::uint32_t event, std::uint32_t milliseconds) {
  Queue* q = tQueue.get();
  if (!q) return EventWait(event, milliseconds);
  // One wait on the queue's condition, which both the event's post and an incoming send notify.
  return arvos::EventWaitServing(event, milliseconds, q->mutex, q->wake, [q] { return !q->sends.empty(); },
                                 [] { ServeSends(); });
}

}  // namespace arvos::window
