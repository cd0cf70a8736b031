#include "arvos/module_calls.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "arvos/report.h"

namespace arvos {
namespace {

using Clock = std::chrono::steady_clock;

// Read by the fatal signal's handler on the crashing thread: a plain pointer, set and reset by
// that thread alone.
thread_local const ModuleCall* tCurrent = nullptr;

// The process that watches: a child that module code forked keeps the thread's record and the
// handlers, but its end and its crashes are its own, not the host's.
std::atomic<pid_t> gWatcher{0};

bool InHost() {
  const pid_t watcher = gWatcher.load();
  return watcher == 0 || watcher == ::getpid();
}

// The calls running now, for the watch's thread, which says each one that outlives the limit.
struct Running {
  std::string text;  // "the class OvPlace's created hook"
  Clock::time_point since;
  bool said = false;
};

struct Watch {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::uint64_t, Running> running;
  std::uint64_t next = 0;
  bool watching = false;  // its thread runs
  std::chrono::milliseconds limit{5000};
  ModuleCallObservers observers;
};

Watch& TheWatch() {
  static auto* watch = new Watch;  // used by any thread until the process's end
  return *watch;
}

std::string Seconds(std::chrono::milliseconds span) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
}

// Sleeps until the first call still unsaid reaches the limit, says the calls that did, and
// sleeps again; with no call running it waits for one, so an idle program is never woken.
[[noreturn]] void WatchLoop(Watch& w) {
  std::unique_lock lock(w.mutex);
  for (;;) {
    auto due = Clock::time_point::max();
    for (const auto& [id, call] : w.running)
      if (!call.said) due = std::min(due, call.since + w.limit);
    if (due == Clock::time_point::max()) {
      w.changed.wait(lock);
      continue;
    }
    if (Clock::now() < due) {
      w.changed.wait_until(lock, due);
      continue;
    }
    std::vector<std::string> late;
    for (auto& [id, call] : w.running) {
      if (call.said || Clock::now() < call.since + w.limit) continue;
      call.said = true;
      late.push_back(call.text + " has not returned after " + Seconds(w.limit) +
                     "; the program waits for it (end the program to stop waiting)");
    }
    auto slow = w.observers.slow;
    lock.unlock();
    for (const std::string& text : late) {
      ReportError(text);
      if (slow) slow(text);
    }
    lock.lock();
  }
}

std::uint64_t StartWatching(std::string text) {
  Watch& w = TheWatch();
  std::lock_guard lock(w.mutex);
  if (!w.watching) {
    w.watching = true;
    std::thread([&w] { WatchLoop(w); }).detach();
  }
  const std::uint64_t id = w.next++;
  w.running.emplace(id, Running{std::move(text), Clock::now(), false});
  w.changed.notify_all();
  return id;
}

void StopWatching(std::uint64_t id) {
  Watch& w = TheWatch();
  std::unique_lock lock(w.mutex);
  auto it = w.running.find(id);
  if (it == w.running.end()) return;
  const Running call = std::move(it->second);
  w.running.erase(it);
  lock.unlock();
  if (call.said)
    ReportError(call.text + " returned after " +
                Seconds(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - call.since)));
}

const char* OwnerWord(const ModuleCall& call);

// A stack of its own for the fatal signal's handler on each thread that runs module code: a
// hook that overflows the stack (the install worker's is small) still gets its crash said.
class SignalStack {
 public:
  SignalStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;  // one is there
    memory_ = std::make_unique<char[]>(kSize);
    stack_t mine{};
    mine.ss_sp = memory_.get();
    mine.ss_size = kSize;
    if (::sigaltstack(&mine, nullptr) != 0) memory_.reset();
  }
  ~SignalStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  std::unique_ptr<char[]> memory_;
};

struct FatalSignal {
  int number;
  const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};
std::array<struct sigaction, std::size(kFatalSignals)> gBefore{};

// Appends `text` to the line, within its size: nothing here may allocate.
void Append(char* line, std::size_t size, const char* text) {
  const std::size_t used = std::strlen(line);
  std::strncat(line, text, size - used - 1);
}

void OnFatalSignal(int number, siginfo_t* info, void*) {
  std::size_t at = 0;
  while (kFatalSignals[at].number != number) ++at;
  static std::atomic<bool> said{false};
  if (const ModuleCall* call = tCurrent; call && InHost() && !said.exchange(true)) {
    char line[512] = "arvos: ";
    Append(line, sizeof line, OwnerWord(*call));
    Append(line, sizeof line, call->shown.c_str());
    Append(line, sizeof line, "'s ");
    Append(line, sizeof line, call->hook);
    Append(line, sizeof line, std::strncmp(call->hook, "Arvos", 5) == 0 ? " crashed (" : " hook crashed (");
    Append(line, sizeof line, kFatalSignals[at].name);
    Append(line, sizeof line, "); the program ends\n");
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, std::strlen(line));
    if (auto crashed = TheWatch().observers.crashed) crashed(*call, kFatalSignals[at].name);
  }
  // What was there before takes the signal: a fault returned from happens again, under it; a
  // signal that was sent is sent again.
  ::sigaction(number, &gBefore[at], nullptr);
  if (info && info->si_code <= 0) ::raise(number);
}

void TakeFatalSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction ours {};
    ours.sa_sigaction = OnFatalSignal;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&ours.sa_mask);
    for (std::size_t at = 0; at < std::size(kFatalSignals); ++at)
      ::sigaction(kFatalSignals[at].number, &ours, &gBefore[at]);
  });
}

// Whose code a call runs: a class's, or for its pictures a module's.
const char* OwnerWord(const ModuleCall& call) {
  return std::strcmp(call.hook, kIconQuery) == 0 ? "the module " : "the class ";
}

// What a call is named by in a message.
std::string Described(const ModuleCall& call) {
  const std::string owner = OwnerWord(call) + call.shown + "'s ";
  if (std::string_view(call.hook).starts_with("Arvos")) return owner + call.hook;
  return owner + call.hook + " hook";
}

// The call on this thread while it runs, whichever way it ends: a module's C++ exception that
// some caller above catches must not leave the record or the watch behind.
class RunningCall {
 public:
  explicit RunningCall(const ModuleCall& call)
      : outer_(tCurrent), watched_(StartWatching(Described(call))) {
    tCurrent = &call;
  }
  ~RunningCall() {
    tCurrent = outer_;
    StopWatching(watched_);
  }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;

 private:
  const ModuleCall* outer_;
  std::uint64_t watched_;
};

}  // namespace

void CallModule(const std::string& className, const char* hook, const std::function<void()>& call) {
  thread_local SignalStack stack;
  const ModuleCall running{className, hook, PrintableBytes(className, 64)};
  RunningCall watched(running);
  call();
}

const ModuleCall* CurrentModuleCall() { return InHost() ? tCurrent : nullptr; }

void WatchModuleCalls(const ModuleCallObservers& observers, std::chrono::milliseconds limit) {
  {
    Watch& w = TheWatch();
    std::lock_guard lock(w.mutex);
    w.observers = observers;
    w.limit = limit;
    w.changed.notify_all();
  }
  gWatcher = ::getpid();
  TakeFatalSignals();
}

bool SayModuleEnded(int status) {
  const ModuleCall* call = CurrentModuleCall();
  if (!call) return false;
  ReportError(Described(*call) + " ended the program (exit status " + std::to_string(status) +
              "); what it was doing is left unfinished");
  return true;
}

}  // namespace arvos
