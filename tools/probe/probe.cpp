// The host's trial loader: loads the one module named by its argument and ends with a status that
// says whether the loader accepted it. Its caller watches it with a time limit, so whatever the
// module's own start-up code does (crash, end the process, loop) stays in here. With the serving
// argument it serves all the trials of one host instead (serve.cpp).
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

#include "arvos/module_probe.h"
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

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], arvos::kProbeServeArgument) == 0) return ServeTrials();
  // A module that loops must not outlive a caller that was killed while it waited.
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent || argc != 2) ::_exit(arvos::kProbeRefused);
  void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  // No destructors: the module's end code is not what is being tried.
  ::_exit(module ? arvos::kProbeLoaded : arvos::kProbeRefused);
}
