#include "arvos/trial_wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace arvos {
namespace {

// True when the child `pid` has ended; it is left to be reaped.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// True once the child `pid` has ended, by `deadline` at the latest: on its process descriptor when
// there is one, so that the end is seen at once, else by looking now and then.
bool AwaitEnd(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  const int descriptor = OpenProcessDescriptor(pid);
  auto nap = std::chrono::microseconds(100);
  while (!Ended(pid)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (descriptor >= 0) {
      pollfd end{descriptor, POLLIN, 0};
      ::poll(&end, 1, static_cast<int>(left.count()));
      continue;
    }
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, std::chrono::microseconds(1000));
  }
  if (descriptor >= 0) ::close(descriptor);
  return Ended(pid);
}

}  // namespace

int OpenProcessDescriptor(pid_t pid) {
  // By its system call: the C library's header for it cannot be included from C++ here.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

TrialOutcome AwaitTrial(pid_t pid, TrialEnd end) {
  const bool ended = AwaitEnd(pid, std::chrono::steady_clock::now() + kTrialTimeLimit);
  // What the module's code started ends with the trial. The group is killed before its leader is
  // reaped: until then its number cannot name another group.
  if (end == TrialEnd::kGroup) ::kill(-pid, SIGKILL);
  else if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kTrialFailed;
  }
  if (!ended || !WIFEXITED(status)) return kTrialFailed;
  const int code = WEXITSTATUS(status);
  return code == kProbeLoaded || code == kProbeRefused ? code : kTrialFailed;
}

}  // namespace arvos
