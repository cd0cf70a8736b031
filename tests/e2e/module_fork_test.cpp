// A class's hook that starts a helper of its own by forking, inside a program of the host: the
// child the module leaves holds nothing of the host (no file of its root, no socket, no pipe
// but the standard streams it was given), so the trial server ends with the program, and the
// database's locks and journal stay the program's alone.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "arvos/host.h"
#include "arvos/shell.h"
#include "arvos/trial_protocol.h"
#include "tests/support/arvos_command.h"
#include "tests/support/shell_support.h"
#include "tests/support/stray_processes.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The trial servers that the program numbered `host` started: they are told its number.
std::vector<pid_t> TrialServersOf(pid_t host) {
  std::vector<pid_t> servers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "cmdline");
    std::string line((std::istreambuf_iterator<char>(in)), {});
    const std::string tail = std::string(arvos::kProbeServeArgument) + '\0' + std::to_string(host) + '\0';
    if (line.size() > tail.size() && line.ends_with(tail)) servers.push_back(std::stoi(entry.path().filename()));
  }
  return servers;
}

class E2eModuleFork : public OvaniHost {};

TEST_F(E2eModuleFork, AChildForkedByAHookKeepsNothingOfTheHost) {
  Watchdog watchdog(60);
  WriteFile(DriveC("APPS/HOOK.DLL"), ReadFile(HOOK_MODULE_FORKS));
  ASSERT_TRUE(Desktop().RegisterClass("HkThing", "C:\\APPS\\HOOK.DLL"));
  const arvos::ObjectHandle thing =
      Desktop().CreateObject("HkThing", "Thing", "", "<DS_DESKTOP>", arvos::CreateMode::kFailIfExists);
  ASSERT_NE(thing, 0u);
  arvos::ResetHost();

  const std::string pidFile = root_ + "/left-child";
  ChildProcess opener({ARVOS_COMMAND, "shell", "open", std::to_string(thing)}, {{"HOOK_PID_FILE", pidFile}});
  ASSERT_TRUE(opener.Started());
  const pid_t host = opener.Pid();
  const Outcome& end = opener.WaitFor(std::chrono::seconds(30));
  EXPECT_EQ(end.status, 0) << end.err;
  std::ifstream in(pidFile);
  pid_t child = 0;
  ASSERT_TRUE(in >> child) << "the hook never forked";

  // What the program was given when it started is its own to hand on: its standard streams and
  // whatever this test's own runner left open.
  const std::vector<std::string> given = DescriptorTargets(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
    if (std::stoi(entry.path().filename()) <= 2) continue;
    const std::string target = fs::read_symlink(entry.path()).string();
    if (std::find(given.begin(), given.end(), target) != given.end()) continue;
    SCOPED_TRACE("descriptor " + entry.path().filename().string() + ": " + target);
    EXPECT_FALSE(target.starts_with(root_)) << "a file of the host root";
    EXPECT_FALSE(target.starts_with("socket:")) << "a socket of the host";
    EXPECT_FALSE(target.starts_with("pipe:")) << "a pipe of the host";
  }
  for (pid_t server : TrialServersOf(host)) EXPECT_TRUE(AwaitGone(server, 10)) << "the trial server outlived its host";
  // The journal is folded back: no later program finds the database in use by the child.
  EXPECT_FALSE(fs::exists(root_ + "/profile.db-wal"));
  ::kill(child, SIGKILL);
}

}  // namespace
