#include "arvos/trial_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "arvos/posix.h"
#include "arvos/trial_wait.h"

extern char** environ;

namespace arvos {
namespace {

std::string FindTrialProgram() {
  std::string self = OwnProgramFile();
  if (self.empty()) return {};
  std::string beside = FolderOf(self) + "/" + kProbeProgramName;
  return ::access(beside.c_str(), X_OK) == 0 ? beside : std::string();
}

}  // namespace

const std::string& TrialProgram() {
  static const std::string program = FindTrialProgram();
  return program;
}

// The module is handed over as the trial program's descriptor 3; its standard streams are
// /dev/null (the module's own output is not the caller's). posix_spawn, not fork: this process
// has threads, and a forked copy of it could only call what is safe after a fork until it execs.
std::optional<bool> TryInTrialProgram(const std::string& program, int module) {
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
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  return AwaitTrial(pid, TrialEnd::kGroup) == kProbeLoaded;
}

}  // namespace arvos
