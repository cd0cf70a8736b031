#include "arvos/trial_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "arvos/fork_guard.h"

extern char** environ;

namespace arvos {
namespace {

// Beyond the server's own time limit: the server is a process like any other on a loaded machine.
constexpr auto kReplyMargin = std::chrono::seconds(2);

}  // namespace

TrialServer::TrialServer(const std::string& program) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The server is told which process is its host: one that ended before the server looked is
  // then seen to be gone.
  std::string host = std::to_string(::getpid());
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(kProbeServeArgument), host.data(), nullptr};
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (failed != 0) {
    ::close(ends[0]);
    return;
  }
  pid_.store(pid);
  connection_ = ends[0];
  // A fork of a module's code must not keep the server alive past this host.
  GuardDescriptor(connection_);
}

TrialServer::~TrialServer() {
  UnguardDescriptor(connection_);
  if (connection_ >= 0) ::close(connection_);
  // The server sees its connection close and ends at once: no trial runs now.
  if (const pid_t pid = pid_.exchange(-1); pid > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void TrialServer::End() {
  // The trial in its hands is killed with it: its process asked to die with the server's.
  if (const pid_t pid = pid_.exchange(-1); pid > 0) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::optional<TrialOutcome> TrialServer::Try(int module) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  if (connection_ < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + kTrialTimeLimit + kReplyMargin;
  std::optional<TrialOutcome> outcome;
  if (SendModule(connection_, module)) outcome = ReceiveOutcome(connection_, deadline);
  if (!outcome) LetGo();
  return outcome;
}

// A server that went away or stopped answering is not asked again.
void TrialServer::LetGo() {
  UnguardDescriptor(connection_);
  ::close(connection_);
  connection_ = -1;
  End();
}

}  // namespace arvos
