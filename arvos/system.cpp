/*
 * Reports the version, starts detached threads with a name and a minimum stack, and keeps
 * process-wide events that threads post and wait for. Handles lead through one locked map to
 * shared event records, each with its own lock, so a long wait holds up neither the map nor other
 * events. A plain wait sleeps on the event's condition. A serving wait sleeps on the caller's
 * condition instead and enters it in the event's watcher list, which a post notifies as well.
 */
#include "arvos/system.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "arvos/host.h"
#include "arvos/settings.h"

namespace arvos {
namespace {

thread_local std::string tThreadName;

struct ThreadStartup {
  void (*entry)(void*);
  void* argument;
  std::string name;
};

// Takes ownership of the startup record, which lives until the entry function returns. The name is
// set first, so that the entry function already runs under it.
void* ThreadMain(void* raw) {
  std::unique_ptr<ThreadStartup> startup(static_cast<ThreadStartup*>(raw));
  tThreadName = std::move(startup->name);
  startup->entry(startup->argument);
  return nullptr;
}

struct Event {
  struct Watcher {
    std::mutex* mutex;
    std::condition_variable* wake;
  };
  std::mutex mutex;
  std::condition_variable posted;
  // Set under `mutex`, read without it by watchers, who hold their own lock instead.
  std::atomic<bool> isPosted = false;
  std::vector<Watcher> watchers;  // waits that also wait for something else
};

std::mutex gEventsMutex;
std::map<EventHandle, std::shared_ptr<Event>> gEvents;
EventHandle gNextEvent = 1;

// The map's lock covers only the lookup; the returned shared pointer keeps the event alive while
// the caller waits without that lock.
std::shared_ptr<Event> FindEvent(EventHandle handle) {
  std::lock_guard lock(gEventsMutex);
  auto it = gEvents.find(handle);
  return it == gEvents.end() ? nullptr : it->second;
}

}  // namespace

void SystemQueryVersion(unsigned* major, unsigned* minor) {
  const Settings& settings = HostSettings();
  if (settings.version && ParseVersion(*settings.version, major, minor)) return;
  const HostConfig& config = TheHost().Config();
  *major = config.versionMajor;
  *minor = config.versionMinor;
}

const std::string& CurrentThreadName() {
  // On Linux the first thread's id equals the process id. The answer is kept per thread, so the
  // system call is made once; a thread started with an empty name also ends up here.
  if (tThreadName.empty()) tThreadName = ::syscall(SYS_gettid) == ::getpid() ? "main" : "thread";
  return tThreadName;
}

ThreadId ThreadStart(void (*entry)(void*), void* argument, std::size_t stackSize, std::string name) {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return 0;
  std::size_t stack = std::max(stackSize, kMinThreadStack);
  // Rounded up to whole 4096-byte units, as some systems refuse other sizes: 1048577 becomes
  // 1052672.
  stack = (stack + 4095) & ~std::size_t{4095};
  ::pthread_attr_setstacksize(&attr, stack);
  ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* startup = new ThreadStartup{entry, argument, std::move(name)};
  pthread_t thread;
  int rc = ::pthread_create(&thread, &attr, ThreadMain, startup);
  ::pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete startup;
    return 0;
  }
  static std::atomic<ThreadId> nextId{2};  // 1 is the main thread
  return nextId++;
}

std::chrono::milliseconds ScaledWait(std::uint32_t milliseconds) {
  // Clamped to a year: a huge time scale must not overflow the clock's arithmetic.
  constexpr double kLongest = 365.0 * 24 * 3600 * 1000;
  // At a time scale of 0.5, 250 ms become 125.
  double scaled = std::min(std::round(static_cast<double>(milliseconds) * HostSettings().timescale), kLongest);
  return std::chrono::milliseconds(static_cast<std::int64_t>(scaled));
}

EventHandle EventCreate() {
  std::lock_guard lock(gEventsMutex);
  EventHandle handle = gNextEvent++;
  gEvents.emplace(handle, std::make_shared<Event>());
  return handle;
}

ReturnCode EventPost(EventHandle handle) {
  auto event = FindEvent(handle);
  if (!event) return code::kInvalidHandle;
  std::lock_guard lock(event->mutex);
  // Nothing here sets the flag back, so later waits on this event return at once.
  event->isPosted = true;
  event->posted.notify_all();
  // Each watcher's lock is taken to notify it, so that a watcher between its look at the event
  // and its wait cannot miss the post. A watcher never takes the event's lock while it holds
  // its own.
  for (const Event::Watcher& w : event->watchers) {
    std::lock_guard watcherLock(*w.mutex);
    w.wake->notify_all();
  }
  return code::kOk;
}

ReturnCode EventWait(EventHandle handle, std::uint32_t milliseconds) {
  auto event = FindEvent(handle);
  if (!event) return code::kInvalidHandle;
  std::unique_lock lock(event->mutex);
  auto isPosted = [&] { return event->isPosted.load(); };
  // The forever value must be caught before scaling, which would turn it into a finite time.
  if (milliseconds == kWaitForever) {
    event->posted.wait(lock, isPosted);
    return code::kOk;
  }
  return event->posted.wait_for(lock, ScaledWait(milliseconds), isPosted) ? code::kOk : code::kTimeout;
}

ReturnCode EventWaitServing(EventHandle handle, std::uint32_t milliseconds, std::mutex& mutex,
                            std::condition_variable& wake, const std::function<bool()>& pending,
                            const std::function<void()>& serve) {
  auto event = FindEvent(handle);
  if (!event) return code::kInvalidHandle;
  auto deadline = std::chrono::steady_clock::now() + ScaledWait(milliseconds);
  {
    // Entered before the first look at the flag: an earlier post is seen there, a later one finds
    // the watcher. The event's lock is released before the caller's is taken, since a post takes
    // them in that order.
    std::lock_guard eventLock(event->mutex);
    event->watchers.push_back({&mutex, &wake});
  }
  ReturnCode rc = code::kTimeout;
  {
    std::unique_lock lock(mutex);
    for (;;) {
      // Waiting work goes first, even when the event is posted or the time is zero. The deadline
      // stays fixed, so time spent serving counts against it.
      if (pending()) {
        lock.unlock();
        serve();
        lock.lock();
        continue;
      }
      if (event->isPosted) {
        rc = code::kOk;
        break;
      }
      auto told = [&] { return event->isPosted.load() || pending(); };
      if (milliseconds == kWaitForever) wake.wait(lock, told);
      else if (!wake.wait_until(lock, deadline, told)) break;
    }
  }
  // Taken only after the caller's lock is released. A post walks the list under this lock, so once
  // the entry is gone the caller may let its mutex and condition go.
  std::lock_guard eventLock(event->mutex);
  auto self = std::find_if(event->watchers.begin(), event->watchers.end(),
                           [&](const Event::Watcher& w) { return w.wake == &wake; });
  if (self != event->watchers.end()) event->watchers.erase(self);
  return rc;
}

}  // namespace arvos
