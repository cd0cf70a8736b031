#include "tools/probe/loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "arvos/trial_wait.h"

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

}  // namespace

arvos::TrialOutcome TryInChild(const char* path, bool ownGroup) {
  const pid_t self = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return arvos::kTrialFailed;
  if (child == 0) LoadInChild(path, self, ownGroup);
  // Set from both sides, so the group exists before either could act on it.
  if (ownGroup) ::setpgid(child, child);
  return arvos::AwaitTrial(child, ownGroup ? arvos::TrialEnd::kGroup : arvos::TrialEnd::kProcess);
}
