// The trial program's serving mode: one process for all the trials of a host, forking one
// process a trial, so that a trial costs a fork and the module's own loading instead of a
// program start and the C++ run-time's loading each time.
#include "tools/probe/serve.h"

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
#include <climits>

#include "arvos/module_probe.h"

namespace {

// Reads one request, a path ended by a zero byte, into `path`; false at the connection's end or
// for a request longer than a path can be.
bool ReadRequest(char (&path)[PATH_MAX + 1]) {
  for (std::size_t used = 0; used < sizeof path;) {
    const ssize_t n = ::read(0, path + used, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (path[used] == '\0') return true;
    ++used;
  }
  return false;
}

[[noreturn]] void LoadInChild(const char* path, pid_t server) {
  // A module that loops must not outlive a server that was killed while it waited.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != server) ::_exit(arvos::kProbeRefused);
  // The connection is not the module's to read or write.
  const int nothing = ::open("/dev/null", O_RDWR);
  ::dup2(nothing, 0);
  ::dup2(nothing, 1);
  void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  // No destructors: the module's end code is not what is being tried.
  ::_exit(module ? arvos::kProbeLoaded : arvos::kProbeRefused);
}

// True once the child ended, by the deadline at the latest; on its process descriptor, so the
// end is seen at once.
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

arvos::TrialOutcome Try(const char* path) {
  const pid_t server = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return arvos::kTrialFailed;
  if (child == 0) LoadInChild(path, server);
  const bool ended = AwaitEnd(child, std::chrono::steady_clock::now() + arvos::kTrialTimeLimit);
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return arvos::kTrialFailed;
  }
  if (!ended || !WIFEXITED(status)) return arvos::kTrialFailed;
  const int code = WEXITSTATUS(status);
  return code == arvos::kProbeLoaded || code == arvos::kProbeRefused ? code : arvos::kTrialFailed;
}

}  // namespace

int ServeTrials() {
  // The host is a C++ program with the C++ run-time loaded; the trials see it loaded as well,
  // and do not load it again each.
  ::dlopen("libstdc++.so.6", RTLD_NOW | RTLD_GLOBAL);
  char path[PATH_MAX + 1];
  while (ReadRequest(path)) {
    const arvos::TrialOutcome outcome = Try(path);
    if (::write(1, &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome)) break;
  }
  return 0;
}
