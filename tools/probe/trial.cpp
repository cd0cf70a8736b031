#include "tools/probe/trial.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

[[noreturn]] void LoadInChild(const char* path, pid_t parent, bool ownGroup) {
  // A module that loops must not outlive a trial program that was killed while it waited.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(arvos::kProbeRefused);
  if (ownGroup) ::setpgid(0, 0);
  // The trial program's streams (a server's connection) are not the module's to read or write.
  const int nothing = ::open("/dev/null", O_RDWR);
  ::dup2(nothing, 0);
  ::dup2(nothing, 1);
  void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  // No destructors: the module's end code is not what is being tried.
  ::_exit(module ? arvos::kProbeLoaded : arvos::kProbeRefused);
}

// True once the child ended, by the deadline at the latest; on its process descriptor, so the
// end is seen at once. The child is left to be reaped.
bool AwaitEnd(pid_t child, std::chrono::steady_clock::time_point deadline) {
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
      break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (descriptor >= 0) {
      pollfd end{descriptor, POLLIN, 0};
      ::poll(&end, 1, static_cast<int>(left.count()));
    } else {
      ::usleep(500);
    }
  }
  if (descriptor >= 0) ::close(descriptor);
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

}  // namespace

arvos::TrialOutcome TryInChild(const char* path, bool ownGroup) {
  const pid_t self = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return arvos::kTrialFailed;
  if (child == 0) LoadInChild(path, self, ownGroup);
  // Set from both sides, so the group exists before either could act on it.
  if (ownGroup) ::setpgid(child, child);
  const bool ended = AwaitEnd(child, std::chrono::steady_clock::now() + arvos::kTrialTimeLimit);
  // What the module started ends with its trial. The group is killed before the child is reaped:
  // until then its number cannot name another group.
  if (ownGroup) ::kill(-child, SIGKILL);
  else if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return arvos::kTrialFailed;
  }
  if (!ended || !WIFEXITED(status)) return arvos::kTrialFailed;
  const int code = WEXITSTATUS(status);
  return code == arvos::kProbeLoaded || code == arvos::kProbeRefused ? code : arvos::kTrialFailed;
}
