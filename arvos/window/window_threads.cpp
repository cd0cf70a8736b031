#include "arvos/window/window_threads.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "arvos/report.h"
#include "arvos/window/queue.h"

namespace arvos::window {
namespace {

struct Running {
  std::thread thread;
  Queue* queue = nullptr;  // set once the thread has its queue, null again before it ends
  bool done = false;
};

std::mutex gMutex;
std::condition_variable gChanged;
std::list<Running> gRunning;  // a list, so that each thread's entry stays where it is
bool gEnding = false;
thread_local bool tShell = false;

void Serve(Running* self, const std::function<void()>& show) {
  Queue* queue = QueueCreate();
  {
    std::lock_guard lock(gMutex);
    self->queue = queue;
  }
  show();
  {
    std::lock_guard lock(gMutex);
    self->queue = nullptr;
  }
  QueueDestroy();
  std::lock_guard lock(gMutex);
  self->done = true;
  gChanged.notify_all();
}

// Joins the threads that have ended; under gMutex, which it lets go while it joins.
void Reap(std::unique_lock<std::mutex>& lock) {
  for (auto it = gRunning.begin(); it != gRunning.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    std::thread ended = std::move(it->thread);
    it = gRunning.erase(it);
    lock.unlock();
    ended.join();
    lock.lock();
    it = gRunning.begin();
  }
}

// Asks every modal window of the threads' queues to quit.
void AskToQuit() {
  std::vector<const Queue*> queues;
  {
    std::lock_guard lock(gMutex);
    for (const Running& r : gRunning)
      if (r.queue) queues.push_back(r.queue);
  }
  if (queues.empty()) return;
  AskModalWindowsToQuit([&queues](const Queue& queue) {
    return std::find(queues.begin(), queues.end(), &queue) != queues.end();
  });
}

}  // namespace

bool OnShellThread() { return tShell; }

bool RunWindowThread(std::function<void()> show, WindowSide side) {
  std::unique_lock lock(gMutex);
  if (gEnding) return false;
  Reap(lock);
  Running& entry = gRunning.emplace_back();
  try {
    entry.thread = std::thread([self = &entry, show = std::move(show), side] {
      tShell = side == WindowSide::kShell;
      Serve(self, show);
    });
  } catch (const std::system_error& e) {
    // An entry without its thread would never be done: every wait for the threads would hang.
    gRunning.pop_back();
    ReportError(std::string("a window could not be shown: no thread for it (") + e.what() + ")");
    return false;
  }
  return true;
}

void WaitWindowThreads() {
  std::unique_lock lock(gMutex);
  gChanged.wait(lock, [] {
    for (const Running& r : gRunning)
      if (!r.done) return false;
    return true;
  });
  Reap(lock);
}

void EndWindowThreads() {
  {
    std::lock_guard lock(gMutex);
    gEnding = true;
  }
  // A thread may be between its queue and its first window: ask again until all have ended.
  std::unique_lock lock(gMutex);
  while (true) {
    bool all = true;
    for (const Running& r : gRunning) all = all && r.done;
    if (all) break;
    lock.unlock();
    AskToQuit();
    lock.lock();
    gChanged.wait_for(lock, std::chrono::milliseconds(20));
  }
  Reap(lock);
  gEnding = false;
}

unsigned WindowThreadsRunning() {
  std::lock_guard lock(gMutex);
  unsigned n = 0;
  for (const Running& r : gRunning) n += r.done ? 0 : 1;
  return n;
}

}  // namespace arvos::window
