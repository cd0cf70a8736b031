#include "arvos/window/queue.h"

#include <algorithm>
#include <memory>

#include "arvos/system.h"
#include "arvos/window/check.h"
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
  if (Queue* reply = send->replyQueue) {
    reply->Answer(send, result);
    return;
  }
  std::lock_guard lock(send->mutex);
  send->result = result;
  send->done = true;
  send->answered.notify_all();
}

bool IsTickOf(const QueuedMessage& m, WindowHandle window, std::uint32_t id) {
  return m.window == window && m.message == msg::kTimer && m.p1 == id;
}

}  // namespace

// ---- The queue's own operations --------------------------------------------------------------

void Queue::Post(const QueuedMessage& message) {
  std::lock_guard lock(mutex_);
  posted_.push_back(message);
  wake_.notify_all();
}

bool Queue::Offer(PendingSend* send) {
  std::lock_guard lock(mutex_);
  if (retired_) return false;
  sends_.push_back(send);
  wake_.notify_all();
  return true;
}

PendingSend* Queue::TakeSend() {
  std::lock_guard lock(mutex_);
  if (sends_.empty()) return nullptr;
  PendingSend* send = sends_.front();
  sends_.pop_front();
  if (send->message.message != msg::kPointerQuery) ++activity_;
  return send;
}

void Queue::Answer(PendingSend* send, Result result) {
  std::lock_guard lock(mutex_);
  send->result = result;
  send->done = true;
  wake_.notify_all();
}

bool Queue::AwaitAnswer(const PendingSend& send) {
  std::unique_lock lock(mutex_);
  if (send.done) return true;
  if (sends_.empty()) wake_.wait(lock);
  return send.done;
}

bool Queue::TakeMessage(QueuedMessage* out, const std::function<void()>& idle) {
  std::unique_lock lock(mutex_);
  const auto next = FireTimers();
  if (!posted_.empty()) {
    *out = posted_.front();
    posted_.pop_front();
    ++activity_;
    return true;
  }
  if (!sends_.empty()) return false;
  waiting_ = true;
  const unsigned long seen = wakeups_;
  lock.unlock();
  idle();
  lock.lock();
  if (posted_.empty() && sends_.empty() && wakeups_ == seen) {
    if (next == Clock::time_point::max()) wake_.wait(lock);
    else wake_.wait_until(lock, next);
  }
  waiting_ = false;
  return false;
}

void Queue::Retire() {
  std::lock_guard lock(mutex_);
  retired_ = true;
  for (PendingSend* send : sends_) Reply(send, 0);
  sends_.clear();
  Check();
}

void Queue::Wake() {
  std::lock_guard lock(mutex_);
  ++wakeups_;
  wake_.notify_all();
}

QueueState Queue::State() {
  std::lock_guard lock(mutex_);
  return {waiting_ && posted_.empty() && sends_.empty(), !timers_.empty(), activity_};
}

void Queue::StartTimer(WindowHandle window, std::uint32_t id, Clock::duration interval) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
  timers_.push_back({window, id, interval, Clock::now() + interval});
  ++wakeups_;
  wake_.notify_all();
  Check();
}

bool Queue::StopTimer(WindowHandle window, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  // A tick already queued goes too: after the stop no tick of the timer arrives.
  std::erase_if(posted_, [&](const QueuedMessage& m) { return IsTickOf(m, window, id); });
  return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

void Queue::RemoveTimersOf(WindowHandle window) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}

void Queue::LeaveOutOfShutdown() {
  std::lock_guard lock(mutex_);
  leftOutOfShutdown_ = true;
}

bool Queue::LeftOutOfShutdown() {
  std::lock_guard lock(mutex_);
  return leftOutOfShutdown_;
}

ReturnCode Queue::WaitForEvent(std::uint32_t event, std::uint32_t milliseconds, const std::function<void()>& serve) {
  // One wait on the queue's condition, which both the event's post and an incoming send notify;
  // the event's wait asks about the sends with the lock held.
  return arvos::EventWaitServing(event, milliseconds, mutex_, wake_, [this] { return !sends_.empty(); }, serve);
}

Queue::Clock::time_point Queue::FireTimers() {
  const auto now = Clock::now();
  auto next = Clock::time_point::max();
  for (auto& timer : timers_) {
    if (timer.due <= now) {
      const bool queued = std::any_of(posted_.begin(), posted_.end(),
                                      [&](const QueuedMessage& m) { return IsTickOf(m, timer.window, timer.id); });
      // Like any timer: one tick waits in the queue at a time, however late it is taken.
      if (!queued) posted_.push_back({timer.window, msg::kTimer, timer.id, 0});
      timer.due = now + std::max(timer.interval, Clock::duration(std::chrono::milliseconds(1)));
    }
    next = std::min(next, timer.due);
  }
  Check();
  return next;
}

std::string Queue::Broken() const {
  if (retired_ && !sends_.empty()) return "a retired queue holds sends";
  for (std::size_t i = 0; i < timers_.size(); ++i)
    for (std::size_t j = i + 1; j < timers_.size(); ++j)
      if (timers_[i].window == timers_[j].window && timers_[i].id == timers_[j].id)
        return "two timers of window " + std::to_string(timers_[i].window) + " with id " +
               std::to_string(timers_[i].id);
  return {};
}

void Queue::Check() const {
  if (!ARVOS_CHECKS) return;
  if (std::string broken = Broken(); !broken.empty()) CheckFailed(__FILE__, __LINE__, broken);
}

// ---- The calling thread's queue and the operations on a window's ---------------------------

Queue* CurrentQueue() { return tQueue.get(); }

QueueState StateOf(Queue* queue) { return queue ? queue->State() : QueueState{}; }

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
  // A send that found the queue before its windows went is answered here, or its sender
  // would wait for ever.
  tQueue.get()->Retire();
  std::lock_guard lock(gQueuesMutex);
  std::erase(gQueues, tQueue.get());
  gRetiredQueues.push_back(std::move(tQueue.queue));
}

std::vector<Queue*> AllQueues() {
  std::lock_guard lock(gQueuesMutex);
  return gQueues;
}

void Wake(Queue* queue) {
  if (queue) queue->Wake();
}

bool Post(WindowHandle window, std::uint32_t message, Param p1, Param p2) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  if (!Target(window, &queue, &procedure)) return false;
  queue->Post({window, message, p1, p2});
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
  if (!queue->Offer(&send)) return 0;
  if (!self) {
    std::unique_lock lock(send.mutex);
    send.answered.wait(lock, [&] { return send.done; });
    return send.result;
  }
  // The sender keeps serving sends to itself, or two threads sending to each other would deadlock.
  for (;;) {
    ServeSends();
    if (self->AwaitAnswer(send)) return send.result;
  }
}

void ServeSends() {
  Queue* q = tQueue.get();
  if (!q) return;
  while (PendingSend* send = q->TakeSend()) Reply(send, Dispatch(send->message));
}

bool NextMessageUntil(QueuedMessage* out, bool (*stop)(void*), void* context) {
  Queue* q = tQueue.get();
  if (!q) return false;
  for (;;) {
    ServeSends();
    if (stop(context)) return false;
    if (q->TakeMessage(out, [q] { Notify(&ModelObserver::Idle, q); })) return true;
  }
}

bool TimerStart(WindowHandle window, std::uint32_t id, std::uint32_t milliseconds) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  if (!Target(window, &queue, &procedure)) return false;
  queue->StartTimer(window, id, std::chrono::duration_cast<Queue::Clock::duration>(ScaledWait(milliseconds)));
  return true;
}

bool TimerStop(WindowHandle window, std::uint32_t id) {
  Queue* queue = nullptr;
  Procedure procedure = nullptr;
  return Target(window, &queue, &procedure) && queue->StopTimer(window, id);
}

std::size_t AskModalWindowsToQuit(const std::function<bool(Queue&)>& whose) {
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
  return AskModalWindowsToQuit([](Queue& queue) { return !queue.LeftOutOfShutdown(); });
}

ReturnCode EventWaitServing(std::uint32_t event, std::uint32_t milliseconds) {
  Queue* q = tQueue.get();
  if (!q) return EventWait(event, milliseconds);
  return q->WaitForEvent(event, milliseconds, [] { ServeSends(); });
}

}  // namespace arvos::window
