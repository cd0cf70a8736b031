// The host's trial loader: loads the one module named by its argument in a child of its own and
// ends with a status that says whether the loader accepted it. Its caller watches it with a time
// limit, so whatever the module's own start-up code does (crash, end the process, loop, turn on
// its parent) stays in here. With the serving argument it serves all the trials of one host
// instead (serve.cpp).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

#include "arvos/trial_protocol.h"
#include "tools/probe/loader.h"
#include "tools/probe/serve.h"

// Under a sanitizer, a module that crashes gives the trial its answer; it is no fault of this
// program. The signals are left to the kernel, so no sanitizer report is written for it.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
extern "C" const char* __tsan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
extern "C" const char* __ubsan_default_options() { return "handle_segv=0:handle_sigbus=0:handle_abort=0"; }

namespace {

// The trial's whole process group: this program, the module's process and what that started.
void EndTrialGroup(int) { ::kill(0, SIGKILL); }

// The serving mode's host: the number its second argument gives, else the parent.
pid_t Host(int argc, char** argv) {
  pid_t host = 0;
  if (argc == 3) {
    const char* end = argv[2] + std::strlen(argv[2]);
    const auto parsed = std::from_chars(argv[2], end, host);
    if (parsed.ec != std::errc() || parsed.ptr != end || host <= 0) return -1;
    return host;
  }
  return ::getppid();
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 2 || argc == 3) && std::strcmp(argv[1], arvos::kProbeServeArgument) == 0) {
    const pid_t host = Host(argc, argv);
    return host > 0 ? ServeTrials(host) : arvos::kProbeRefused;
  }
  // A trial must not outlive a caller that was killed while it waited. In a process group of its
  // own (as the host starts it) the whole group goes with it.
  const pid_t parent = ::getppid();
  if (::getpgrp() == ::getpid()) {
    ::signal(SIGTERM, &EndTrialGroup);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  } else {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  }
  if (::getppid() != parent || argc != 2) ::_exit(arvos::kProbeRefused);
  // The module's code runs in a child, in this program's process group, which the caller ends
  // with the trial.
  const arvos::TrialOutcome outcome = TryInChild(argv[1], false);
  ::_exit(outcome == arvos::kTrialFailed ? 1 : outcome);
}
