#include "arvos/module_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "arvos/posix.h"
#include "arvos/report.h"
#include "arvos/trial_server.h"

extern char** environ;

namespace arvos {
namespace {

// The trial program beside the running program (links followed). No other place is searched: a
// program found elsewhere could be anyone's.
std::string ProbeProgram() {
  std::string self = OwnProgramFile();
  if (self.empty()) return {};
  std::string beside = FolderOf(self) + "/" + kProbeProgramName;
  return ::access(beside.c_str(), X_OK) == 0 ? beside : std::string();
}

// Waits until the trial process ends or the time left runs out: on its process descriptor when
// the kernel offers one, so the end is seen at once, else by looking now and then.
bool WaitForEnd(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // By its system call: the C library's header for it cannot be included from C++ here.
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  auto nap = std::chrono::microseconds(100);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (descriptor >= 0) {
      pollfd end{descriptor, POLLIN, 0};
      const int ready = ::poll(&end, 1, static_cast<int>(left.count()));
      if (ready >= 0 || errno != EINTR) break;
      continue;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, std::chrono::microseconds(1000));
  }
  if (descriptor >= 0) ::close(descriptor);
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits for the trial process until the time limit, then kills it; its exit status, or -1 when
// it did not end by itself. What the module's code started ends with the trial: the trial's
// process group is killed before the trial program is reaped, while its number still names it.
int AwaitTrial(pid_t pid) {
  const bool ended = WaitForEnd(pid, std::chrono::steady_clock::now() + kTrialTimeLimit);
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the trial program on the module open at `module`, handed over as its descriptor 3; its
// standard streams on /dev/null (the module's own output is not the caller's), in a process group
// of its own. posix_spawn, not fork: this process has threads, and a forked copy of it could only
// call what is safe after a fork until it execs.
std::optional<bool> Trial(const std::string& program, int module) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, module, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char path[] = "/proc/self/fd/3";
  char* argv[] = {const_cast<char*>(program.c_str()), path, nullptr};
  pid_t pid = 0;
  int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  return AwaitTrial(pid) == kProbeLoaded;
}

// The trial program beside the running program, looked for once.
const std::string& TrialProgram() {
  static const std::string program = ProbeProgram();
  return program;
}

}  // namespace

ModuleProbe::ModuleProbe(std::string verdictFile) : verdicts_(std::move(verdictFile)) {}

ModuleProbe::~ModuleProbe() {
  if (starting_.valid()) starting_.wait();
}

void ModuleProbe::Prepare() {
  std::lock_guard lock(mutex_);
  if (serverStarted_) return;
  serverStarted_ = true;
  // Started on a thread of its own: a program start holds its starter until the new program
  // runs, which a program's own start-up need not wait for.
  if (!TrialProgram().empty())
    starting_ = std::async(std::launch::async, [] { return std::make_unique<TrialServer>(TrialProgram()); });
}

// One trial, under the bound: through the server when it is free and answers, else in a trial
// program of its own; nullopt when neither can be had.
std::optional<bool> ModuleProbe::Try(int module) {
  TrialServer* server = nullptr;
  {
    std::unique_lock lock(mutex_);
    slotFreed_.wait(lock, [this] { return running_ < kParallelTrials; });
    ++running_;
    if (starting_.valid()) server_ = starting_.get();
    server = server_.get();
  }
  std::optional<int> outcome = server ? server->Try(module) : std::nullopt;
  std::optional<bool> loads = outcome ? std::optional<bool>(*outcome == kProbeLoaded) : std::nullopt;
  if (!loads && !TrialProgram().empty()) loads = Trial(TrialProgram(), module);
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  slotFreed_.notify_one();
  return loads;
}

bool ModuleProbe::Loads(int module, const std::optional<ModuleIdentity>& identity) {
  Prepare();
  if (identity)
    if (std::optional<bool> known = verdicts_.Find(*identity)) return *known;
  std::optional<bool> loads = Try(module);
  if (!loads) {
    static std::once_flag noted;
    std::call_once(noted, [] { ReportError("no trial loader (arvos-probe) can be started; modules are loaded untried"); });
    return true;
  }
  if (identity) verdicts_.Remember(*identity, *loads);
  return *loads;
}

}  // namespace arvos
