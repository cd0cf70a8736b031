// Module services on the real files of a temporary host root: copies of two small shared
// objects that answer 1 and 2, the built-in window-system module, and files that are not
// modules at all.
#include "arvos/modules.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include <filesystem>
#include <optional>
#include <string>

#include "arvos/files.h"
#include "arvos/host.h"
#include "arvos/install_lock.h"
#include "arvos/module_probe.h"
#include "arvos/posix.h"
#include "arvos/trial_server.h"
#include "arvos/trial_verdicts.h"
#include "boundary/files.h"
#include "boundary/shell.h"
#include "tests/support/stray_processes.h"
#include "tests/support/temp_host.h"

namespace {

using testing_support::Watchdog;

namespace fs = std::filesystem;
using arvos::ReturnCode;
using Handle = arvos::ModuleHandle;


// C:\APPS holds a copy of the first sample module, C:\NEW one of the second.
class Modules : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    arvos::TheHost();
    Place(SAMPLE_MODULE_1, "APPS/Sample.dll");
    Place(SAMPLE_MODULE_2, "NEW/Sample2.dll");
  }

  arvos::ModuleTable& Table() { return arvos::TheHost().Modules(); }

  // Copies a sample module to a file inside drive_c.
  void Place(const char* sample, const std::string& relative) { WriteFile(DriveC(relative), ReadFile(sample)); }

  ReturnCode Load(const std::string& name, Handle* handle) { return Table().Load(name, handle, nullptr); }
  // Loads the module whose start-up code forks a child that sleeps; each fork names itself in a
  // file. The children it left, the trial's first.
  std::vector<testing_support::LeftChild> LoadForkingModule();

  // What a loaded sample module answers; -1 when the module exports no answer.
  int Answer(Handle handle) {
    void* symbol = Table().Symbol(handle, "sample_module_answer");
    if (!symbol) return -1;
    int (*answer)();
    std::memcpy(&answer, &symbol, sizeof answer);
    return answer();
  }

  std::string FileNameOf(Handle handle) {
    std::string path;
    EXPECT_EQ(Table().QueryFileName(handle, &path), 0u);
    return path;
  }
};

TEST_F(Modules, LoadByPathAndCall) {
  Handle handle = 0;
  ASSERT_EQ(Load("C:\\APPS\\Sample.dll", &handle), 0u);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(Answer(handle), 1);
  EXPECT_EQ(Table().Symbol(handle, "no_such_symbol"), nullptr);
  EXPECT_EQ(Table().Free(handle), 0u);
}

// The same file, named twice in different case, is one module with two references.
TEST_F(Modules, SameFileSharesOneHandleUntilTheLastFree) {
  EXPECT_EQ(Table().Free(12345), arvos::code::kInvalidHandle);
  Handle first = 0, second = 0;
  ASSERT_EQ(Load("C:\\APPS\\Sample.dll", &first), 0u);
  ASSERT_EQ(Load("c:\\apps\\SAMPLE.DLL", &second), 0u);
  EXPECT_EQ(second, first);

  EXPECT_EQ(Table().Free(first), 0u);
  EXPECT_EQ(Answer(first), 1) << "one reference is left";
  EXPECT_EQ(Table().Free(first), 0u);
  EXPECT_EQ(Table().Free(first), arvos::code::kInvalidHandle);
  EXPECT_EQ(Table().Symbol(first, "sample_module_answer"), nullptr);
  std::string path;
  EXPECT_EQ(Table().QueryFileName(first, &path), arvos::code::kInvalidHandle);
}

TEST_F(Modules, FileNameHasTheCaseOnDisk) {
  Handle handle = 0;
  ASSERT_EQ(Load("c:\\apps\\sample.DLL", &handle), 0u);
  EXPECT_EQ(FileNameOf(handle), "C:\\APPS\\Sample.dll");
}

TEST_F(Modules, BareNameIsSoughtAlongLibpath) {
  Place(SAMPLE_MODULE_1, "ARVOS/DLL/ovani.dll");
  Handle handle = 0;
  ASSERT_EQ(Load("OVANI", &handle), 0u);
  EXPECT_EQ(Answer(handle), 1);
  EXPECT_EQ(FileNameOf(handle), "C:\\ARVOS\\DLL\\ovani.dll");
}

// The first LIBPATH folder that holds the module wins; a folder that does not exist is passed.
TEST_F(Modules, LibpathIsSearchedInOrder) {
  WriteFile(root_ + "/arvos.conf", "libpath = C:\\NOWHERE;C:\\APPS\\DLL;C:\\ARVOS\\DLL\n");
  arvos::ResetHost();
  Place(SAMPLE_MODULE_1, "ARVOS/DLL/OVANI.DLL");
  Place(SAMPLE_MODULE_2, "APPS/DLL/Ovani.Dll");
  Handle handle = 0;
  ASSERT_EQ(Load("ovani", &handle), 0u);
  EXPECT_EQ(Answer(handle), 2);
  EXPECT_EQ(FileNameOf(handle), "C:\\APPS\\DLL\\Ovani.Dll");
}

TEST_F(Modules, LoadFailures) {
  Watchdog watchdog(20);
  WriteFile(DriveC("APPS/Text.dll"), "This is a text file, not a module.\n");
  WriteFile(DriveC("APPS/Short.dll"), ReadFile(SAMPLE_MODULE_1).substr(0, 100));
  WriteFile(DriveC("APPS/Empty.dll"), "");
  fs::create_directories(DriveC("APPS/Folder.dll"));
  ASSERT_EQ(::mkfifo(DriveC("APPS/Pipe.dll").c_str(), 0644), 0);
  struct Case {
    const char* name;
    const char* module;
    ReturnCode code;
    const char* failName;
  } cases[] = {
      {"bare name not on LIBPATH", "NOSUCH", 2, "NOSUCH.DLL"},
      {"missing file", "C:\\APPS\\Missing.dll", 2, "Missing.dll"},
      {"missing folder", "C:\\NOFOLDER\\Sample.dll", 3, "Sample.dll"},
      {"unmapped drive", "Q:\\Sample.dll", 3, "Sample.dll"},
      {"text file", "C:\\APPS\\Text.dll", 193, "Text.dll"},
      {"text file named in other case", "c:\\apps\\TEXT.DLL", 193, "Text.dll"},
      {"truncated shared object", "C:\\APPS\\Short.dll", 193, "Short.dll"},
      {"empty file", "C:\\APPS\\Empty.dll", 193, "Empty.dll"},
      {"folder", "C:\\APPS\\Folder.dll", 5, "Folder.dll"},
      {"pipe", "C:\\APPS\\Pipe.dll", 5, "Pipe.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle handle = 99;
    std::string failName = "left from before";
    EXPECT_EQ(Table().Load(c.module, &handle, &failName), c.code);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(failName, c.failName);
  }
}

// Shared objects whose start-up code crashes, ends the process or never returns are tried in a
// process of their own: each fails with 193 (and as a class module) and this process goes on. The answer is kept for
// the file as it is, and asked again once the file has changed.
TEST_F(Modules, HostileModulesFailWithoutHarm) {
  Watchdog watchdog(60);
  for (const std::string kind : {"crash", "exit", "loop"}) {
    SCOPED_TRACE(kind);
    const std::string hostile = std::string(HOSTILE_MODULE_DIR) + "/hostile_" + kind + ".so";
    const std::string relative = "HOSTILE/" + kind + ".dll", name = "C:\\HOSTILE\\" + kind + ".dll";
    Place(hostile.c_str(), relative);
    Handle handle = 99;
    std::string failName;
    EXPECT_EQ(Table().Load(name, &handle, &failName), 193u);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(failName, kind + ".dll");
    EXPECT_EQ(Table().Load(name, &handle, nullptr), 193u);
    EXPECT_FALSE(ShellRegisterClass("OvPlace", name.c_str()));

    // The same file rewritten with a sound module loads; rewritten hostile again, it fails.
    Place(SAMPLE_MODULE_1, relative);
    ASSERT_EQ(Load(name, &handle), 0u);
    EXPECT_EQ(Answer(handle), 1);
    EXPECT_EQ(Table().Free(handle), 0u);
    Place(hostile.c_str(), relative);
    EXPECT_EQ(Load(name, &handle), 193u);
  }
}

// The trial server's processes: the trial programs whose parent is this process.
std::vector<pid_t> TrialServers() {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(arvos-probe)") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == ::getpid() && state != 'Z')
      found.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
  }
  return found;
}

// Modules are tried through one server started at the first load; when it is killed, each
// trial runs in a process of its own and still tells hostile modules from sound ones.
TEST_F(Modules, TrialsGoOnWhenTheServerIsKilled) {
  Watchdog watchdog(60);
  Handle handle = 0;
  ASSERT_EQ(Load("C:\\APPS\\Sample.dll", &handle), 0u);
  const std::vector<pid_t> servers = TrialServers();
  ASSERT_EQ(servers.size(), 1u);
  ::kill(servers[0], SIGKILL);

  Place((std::string(HOSTILE_MODULE_DIR) + "/hostile_crash.so").c_str(), "HOSTILE/crash.dll");
  EXPECT_EQ(Load("C:\\HOSTILE\\crash.dll", &handle), 193u);
  ASSERT_EQ(Load("C:\\NEW\\Sample2.dll", &handle), 0u);
  EXPECT_EQ(Answer(handle), 2);
  EXPECT_TRUE(TrialServers().empty());
}

std::string Hostile(const std::string& kind) { return std::string(HOSTILE_MODULE_DIR) + "/hostile_" + kind + ".so"; }

std::vector<testing_support::LeftChild> Modules::LoadForkingModule() {
  const std::string pidFile = root_ + "/left-children";
  ::setenv("HOSTILE_PID_FILE", pidFile.c_str(), 1);
  Place(Hostile("fork").c_str(), "HOSTILE/fork.dll");
  Handle handle = 0;
  const ReturnCode rc = Load("C:\\HOSTILE\\fork.dll", &handle);
  ::unsetenv("HOSTILE_PID_FILE");
  EXPECT_EQ(rc, 0u);
  return testing_support::LeftChildren(pidFile);
}

// A module file that another user could have changed is refused before anything of it runs,
// in a trial or in the host: the file itself, or a folder on its way inside the host root,
// that the group or every user may write, or that belongs to another user. The message names
// the path, the owner and the remedy. The module crashes as it starts: refused with 5, not 193,
// it was never tried, and the test lives, so it was never loaded.
TEST_F(Modules, AModuleAnotherUserCouldChangeIsNeverTried) {
  Watchdog watchdog(60);
  constexpr uid_t kStranger = 4242;
  struct Case {
    const char* name;
    std::string spoiled;  // inside drive C: the file or folder changed
    mode_t mode;          // its mode, or 0 to give it to another user
    const char* reason;
  } cases[] = {
      {"the file its group may write", "EVIL1/crash.dll", 0664, "can be changed by its group"},
      {"the file every user may write", "EVIL2/crash.dll", 0646, "can be changed by every user"},
      {"the file of another user", "EVIL3/crash.dll", 0, "belongs to uid 4242, neither to"},
      {"a folder on its way every user may write", "EVIL4", 0777, "can be changed by every user"},
      {"a folder on its way of another user", "EVIL5/DEEPER", 0, "belongs to uid 4242, neither to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string module = c.spoiled.ends_with(".dll") ? c.spoiled : c.spoiled + "/crash.dll";
    Place(Hostile("crash").c_str(), module);
    const std::string spoiled = DriveC(c.spoiled);
    if (c.mode == 0 && ::chown(spoiled.c_str(), kStranger, static_cast<gid_t>(-1)) != 0) {
      std::printf("skipped '%s': this user cannot change an owner\n", c.name);
      continue;
    }
    if (c.mode != 0) {
      ASSERT_EQ(::chmod(spoiled.c_str(), c.mode), 0);
    }
    testing::internal::CaptureStderr();
    Handle handle = 0;
    std::string arvosPath = "C:\\" + module;
    std::replace(arvosPath.begin(), arvosPath.end(), '/', '\\');
    const ReturnCode rc = Load(arvosPath, &handle);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, arvos::code::kAccessDenied);
    EXPECT_NE(said.find(spoiled), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find(c.mode == 0 ? "copy the module into a folder of your own" : "chmod go-w " + spoiled),
              std::string::npos)
        << said;
  }
}

// A module that kills its parent kills a trial program, never the host: through the server,
// which it ends, and through a trial program of its own once the server is gone.
TEST_F(Modules, ModuleThatKillsItsParentSparesTheHost) {
  Watchdog watchdog(60);
  Handle handle = 0;
  ASSERT_EQ(Load("C:\\APPS\\Sample.dll", &handle), 0u);
  ASSERT_EQ(TrialServers().size(), 1u);
  Place(Hostile("kill_parent").c_str(), "HOSTILE/first.dll");
  Place(SAMPLE_MODULE_1, "HOSTILE/filler.dll");  // the second is another file
  Place(Hostile("kill_parent").c_str(), "HOSTILE/second.dll");
  EXPECT_EQ(Load("C:\\HOSTILE\\first.dll", &handle), 193u);
  EXPECT_TRUE(TrialServers().empty()) << "the module killed the server, its parent";
  EXPECT_EQ(Load("C:\\HOSTILE\\second.dll", &handle), 193u);
  ASSERT_EQ(Load("C:\\NEW\\Sample2.dll", &handle), 0u);
  EXPECT_EQ(Answer(handle), 2);
}

// A module whose start-up code forks a child that stays. The trial's child ends with the trial.
// The child its load into this process leaves holds neither the installation lock nor the trial
// server's connection, so the server still ends with its host.
TEST_F(Modules, ForkingModuleKeepsNothingOfTheHost) {
  Watchdog watchdog(60);
  ASSERT_EQ(arvos::AcquireInstallLock(root_), 0u);
  const std::vector<testing_support::LeftChild> children = LoadForkingModule();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].loader, "arvos-probe");
  EXPECT_TRUE(testing_support::AwaitGone(children[0].pid, 10)) << "the trial's child outlived the trial";

  const pid_t mine = children[1].pid;
  EXPECT_EQ(children[1].loader, "host_tests");
  std::vector<std::string> sockets;
  for (const std::string& target : testing_support::DescriptorTargets(::getpid()))
    if (target.starts_with("socket:")) sockets.push_back(target);
  ASSERT_FALSE(sockets.empty()) << "no connection to the trial server to look for";
  for (const std::string& target : testing_support::DescriptorTargets(mine)) {
    EXPECT_NE(target, root_ + "/install.lock");
    for (const std::string& socket : sockets) EXPECT_NE(target, socket);
  }
  // The host's end lets its server go, which ends at once.
  arvos::ResetHost();
  EXPECT_TRUE(TrialServers().empty());
  ::kill(mine, SIGKILL);
}

// Without the server, the trial program's process group goes with the trial: the child the
// module's start-up code left in it ends too.
TEST_F(Modules, ForkingModulesTrialChildEndsWithoutTheServer) {
  Watchdog watchdog(60);
  Handle handle = 0;
  ASSERT_EQ(Load("C:\\APPS\\Sample.dll", &handle), 0u);
  const std::vector<pid_t> servers = TrialServers();
  ASSERT_EQ(servers.size(), 1u);
  ::kill(servers[0], SIGKILL);
  const std::vector<testing_support::LeftChild> children = LoadForkingModule();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].loader, "arvos-probe");
  EXPECT_TRUE(testing_support::AwaitGone(children[0].pid, 10)) << "the trial's child outlived the trial";
  ::kill(children[1].pid, SIGKILL);
}

// Asks a trial server over `connection` to try the module file at `path`; its answer.
arvos::TrialOutcome AskServer(int connection, const std::string& path) {
  arvos::Fd module(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  arvos::TrialOutcome outcome = 0;
  if (!arvos::SendModule(connection, module.get()) ||
      ::recv(connection, &outcome, sizeof outcome, MSG_WAITALL) != static_cast<ssize_t>(sizeof outcome))
    return 0;
  return outcome;
}

// The trial server ends with the process that started it, even while another process holds the
// other end of its connection open: a shell starts it, this process keeps the connection, has a
// module tried, and lets the shell end.
TEST_F(Modules, TrialServerEndsWithItsHost) {
  Watchdog watchdog(60);
  const std::string probe = arvos::FolderOf(arvos::OwnProgramFile()) + "/" + arvos::kProbeProgramName;
  int connection[2], told[2], hold[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection), 0);
  ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
  const char* script = "\"$0\" --serve $$ 0<&3 1>&3 & echo $! >&4; read line <&5";
  const pid_t shell = ::fork();
  if (shell == 0) {
    if (::dup2(connection[1], 3) < 0 || ::dup2(told[1], 4) < 0 || ::dup2(hold[0], 5) < 0) ::_exit(126);
    ::execl("/bin/sh", "sh", "-c", script, probe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(shell, 0);
  for (int end : {connection[1], told[1], hold[0]}) ::close(end);
  char text[32] = {};
  ASSERT_GT(::read(told[0], text, sizeof text - 1), 0);
  ::close(told[0]);
  const pid_t server = static_cast<pid_t>(std::atoi(text));
  ASSERT_GT(server, 0);
  EXPECT_EQ(AskServer(connection[0], DriveC("APPS/Sample.dll")), arvos::kProbeLoaded);

  ::close(hold[1]);
  ::waitpid(shell, nullptr, 0);
  EXPECT_TRUE(testing_support::AwaitGone(server, 10)) << "the server outlived the process that started it";
  ::kill(server, SIGKILL);
  ::close(connection[0]);
}

// The module file changes between its trial and its load, by a file moved over it or by its
// bytes written over: what is loaded is what was tried.
TEST_F(Modules, FileChangedAfterItsTrialLoadsWhatWasTried) {
  Watchdog watchdog(60);
  struct Case {
    const char* name;
    std::string replacement;
    bool inPlace;
  } cases[] = {
      {"a crashing module moved over it", Hostile("crash"), false},
      {"a crashing module written over it", Hostile("crash"), true},
      {"another module moved over it", SAMPLE_MODULE_2, false},
      {"another module written over it", SAMPLE_MODULE_2, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string relative = "SWAP/" + std::to_string(++n) + ".dll";
    Place(SAMPLE_MODULE_1, relative);
    Table().AfterTrial([&](const std::string& linuxPath) {
      if (c.inPlace) {
        WriteFile(linuxPath, ReadFile(c.replacement));
      } else {
        WriteFile(linuxPath + ".new", ReadFile(c.replacement));
        ASSERT_EQ(::rename((linuxPath + ".new").c_str(), linuxPath.c_str()), 0);
      }
    });
    Handle handle = 0;
    ASSERT_EQ(Load("C:\\SWAP\\" + std::to_string(n) + ".dll", &handle), 0u);
    Table().AfterTrial(nullptr);
    EXPECT_EQ(Answer(handle), 1);
    EXPECT_EQ(Table().Free(handle), 0u);
  }
}

// Trial verdicts are kept in the host root for the module file's identity. A later host believes
// one only for exactly that identity, and only from a file that is the user's own, not writable
// by others and undamaged; a sound module said to fail shows which verdicts were believed.
TEST_F(Modules, TrialVerdictsAreKeptForTheFileIdentity) {
  Watchdog watchdog(60);
  // A module whose start-up hangs costs its time limit once.
  Place(Hostile("sleep").c_str(), "HOSTILE/sleep.dll");
  Handle handle = 0;
  ASSERT_EQ(Load("C:\\HOSTILE\\sleep.dll", &handle), 193u);
  struct stat st {};
  ASSERT_EQ(::stat(DriveC("HOSTILE/sleep.dll").c_str(), &st), 0);
  const std::string verdictFile = root_ + "/module-trials";
  auto written = arvos::ParseVerdicts(ReadFile(verdictFile));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->at(arvos::ModuleIdentity::Of(st)), false);
  struct stat file {};
  ASSERT_EQ(::stat(verdictFile.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);

  ASSERT_EQ(::stat(DriveC("APPS/Sample.dll").c_str(), &st), 0);
  auto line = [&](long nanosecondsOff, const char* verdict) {
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec + nanosecondsOff) + " " +
           verdict + "\n";
  };
  const std::string header = "arvos module trials 1\n";
  struct Case {
    const char* name;
    std::string text;
    mode_t mode;
    ReturnCode code;
  } cases[] = {
      {"its exact identity", header + line(0, "fails"), 0600, 193},
      {"another modification time", header + line(1, "fails"), 0600, 0},
      {"a file others may write", header + line(0, "fails"), 0622, 0},
      {"a damaged line after it", header + line(0, "fails") + "1 2 3\n", 0600, 0},
      {"a file cut off", header + line(0, "fails").substr(0, 20), 0600, 0},
      {"no header", line(0, "fails"), 0600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(verdictFile.c_str());
    WriteFile(verdictFile, c.text);
    ASSERT_EQ(::chmod(verdictFile.c_str(), c.mode), 0);
    arvos::ResetHost();
    EXPECT_EQ(Load("C:\\APPS\\Sample.dll", &handle), c.code);
    if (c.code == 0) {
      EXPECT_EQ(Table().Free(handle), 0u);
    }
  }
}

TEST_F(Modules, BuiltinWindowModule) {
  Handle handle = 0, again = 0;
  ASSERT_EQ(Load("ZLWIN", &handle), 0u);
  EXPECT_NE(handle, 0u);
  ASSERT_EQ(Load("zlwin", &again), 0u);
  EXPECT_EQ(again, handle);
  EXPECT_EQ(FileNameOf(handle), "C:\\ARVOS\\DLL\\ZLWIN.DLL");
  EXPECT_EQ(Table().Symbol(handle, "sample_module_answer"), nullptr);
  EXPECT_EQ(Table().Free(handle), 0u);
  EXPECT_EQ(Table().Free(handle), 0u);

  // Its stub named by path is the same built-in module, whether or not it is loaded already.
  Handle byPath = 0;
  ASSERT_EQ(Load("c:\\arvos\\dll\\zlwin.dll", &byPath), 0u);
  ASSERT_EQ(Load("ZLWIN", &again), 0u);
  EXPECT_EQ(again, byPath);
  EXPECT_EQ(Table().Free(again), 0u);
  EXPECT_EQ(Table().Free(byPath), 0u);

  // The module is built in, but it is found through its file like any other.
  ASSERT_EQ(arvos::FileDelete(arvos::TheHost().Drives(), "C:\\ARVOS\\DLL\\ZLWIN.DLL"), 0u);
  std::string failName;
  EXPECT_EQ(Table().Load("ZLWIN", &handle, &failName), arvos::code::kFileNotFound);
  EXPECT_EQ(failName, "ZLWIN.DLL");
}

// A module in use is replaced on disk: the next load gets the new code, the handle already
// held keeps running the old one, and the backup holds the old file. Replacing once more
// while both are loaded must again give the file's current contents.
TEST_F(Modules, ReplaceALoadedModule) {
  const std::string path = "C:\\APPS\\Sample.dll";
  Handle old = 0;
  ASSERT_EQ(Load(path, &old), 0u);
  ASSERT_EQ(Answer(old), 1);

  EXPECT_EQ(Table().Replace("c:\\apps\\SAMPLE.DLL", "C:\\NEW\\Sample2.dll", "C:\\APPS\\Sample.bak"), 0u);
  EXPECT_TRUE(ReadFile(DriveC("APPS/Sample.dll")) == ReadFile(SAMPLE_MODULE_2));
  EXPECT_TRUE(ReadFile(DriveC("APPS/Sample.bak")) == ReadFile(SAMPLE_MODULE_1));
  EXPECT_FALSE(fs::exists(DriveC("APPS/SAMPLE.DLL"))) << "the file keeps its name on disk";

  Handle fresh = 0;
  ASSERT_EQ(Load(path, &fresh), 0u);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Answer(fresh), 2);
  EXPECT_EQ(Answer(old), 1);

  EXPECT_EQ(Table().Replace(path, "C:\\APPS\\Sample.bak", std::nullopt), 0u);
  Handle third = 0;
  ASSERT_EQ(Load(path, &third), 0u);
  EXPECT_NE(third, old);
  EXPECT_NE(third, fresh);
  EXPECT_EQ(Answer(third), 1);
  EXPECT_EQ(Answer(fresh), 2);

  for (Handle handle : {old, fresh, third}) EXPECT_EQ(Table().Free(handle), 0u);
}

// Once every handle of a replaced module is freed, a load by the same path gets the file's
// current contents and not the library the loader last knew under that path.
TEST_F(Modules, ReplaceAfterTheLastFree) {
  const std::string path = "C:\\APPS\\Sample.dll";
  Handle first = 0, second = 0;
  ASSERT_EQ(Load(path, &first), 0u);
  ASSERT_EQ(Table().Free(first), 0u);
  ASSERT_EQ(Table().Replace(path, "C:\\NEW\\Sample2.dll", std::nullopt), 0u);
  ASSERT_EQ(Load(path, &second), 0u);
  EXPECT_EQ(Answer(second), 2);
  EXPECT_EQ(Table().Free(second), 0u);
}

// Without a new module the file is let go while it is still loaded, so that it can be deleted.
TEST_F(Modules, ReplaceWithoutANewModuleLetsTheFileBeDeleted) {
  Handle handle = 0;
  ASSERT_EQ(Load("C:\\APPS\\Sample.dll", &handle), 0u);
  EXPECT_EQ(Table().Replace("C:\\APPS\\Sample.dll", std::nullopt, std::nullopt), 0u);
  EXPECT_TRUE(ReadFile(DriveC("APPS/Sample.dll")) == ReadFile(SAMPLE_MODULE_1));
  EXPECT_EQ(arvos::FileDelete(arvos::TheHost().Drives(), "C:\\APPS\\Sample.dll"), 0u);
  EXPECT_FALSE(fs::exists(DriveC("APPS/Sample.dll")));
  EXPECT_EQ(Answer(handle), 1);
  EXPECT_EQ(Table().Replace("C:\\APPS\\Sample.dll", std::nullopt, std::nullopt), arvos::code::kFileNotFound);
}

TEST_F(Modules, ReplaceFailures) {
  fs::create_directories(DriveC("APPS/Folder.dll"));
  struct Case {
    const char* name;
    const char* target;
    std::optional<std::string_view> newModule;
    std::optional<std::string_view> backup;
    ReturnCode code;
  } cases[] = {
      {"no file at the target", "C:\\APPS\\None.dll", "C:\\NEW\\Sample2.dll", std::nullopt, 2},
      {"no file at the target, no new module", "C:\\APPS\\None.dll", std::nullopt, std::nullopt, 2},
      {"no folder at the target", "C:\\NOFOLDER\\Sample.dll", "C:\\NEW\\Sample2.dll", std::nullopt, 3},
      {"a folder at the target", "C:\\APPS\\Folder.dll", "C:\\NEW\\Sample2.dll", std::nullopt, 5},
      {"no new module file", "C:\\APPS\\Sample.dll", "C:\\NEW\\None.dll", std::nullopt, 2},
      {"no folder for the backup", "C:\\APPS\\Sample.dll", "C:\\NEW\\Sample2.dll", "C:\\NOFOLDER\\Sample.bak", 3},
  };
  const std::string before = ReadFile(DriveC("APPS/Sample.dll"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Table().Replace(c.target, c.newModule, c.backup), c.code);
    EXPECT_TRUE(ReadFile(DriveC("APPS/Sample.dll")) == before) << "a failed replacement left the module changed";
  }
}

// The boundary writes no more than the caller's size into the failure-name buffer, and a
// caller without a buffer (as the installer calls it) still gets the code.
TEST_F(Modules, BoundaryFailNameIsCutToItsBuffer) {
  WriteFile(DriveC("APPS/Text.dll"), "not a module");
  char failName[16];
  std::memset(failName, '#', sizeof failName);
  ModuleHandle handle = 77;
  EXPECT_EQ(::ModuleLoad(failName, 4, "C:\\APPS\\Text.dll", &handle), kErrorBadModule);
  EXPECT_EQ(handle, 0u);
  EXPECT_STREQ(failName, "Tex");
  EXPECT_EQ(failName[4], '#') << "written past the buffer's size";

  EXPECT_EQ(::ModuleLoad(nullptr, 0, "C:\\APPS\\Text.dll", &handle), kErrorBadModule);
  EXPECT_EQ(::ModuleLoad(nullptr, 0, "C:\\APPS\\Missing.dll", &handle), kErrorFileNotFound);
}

// A path that does not fit is not given at all: a cut path would name another file.
TEST_F(Modules, BoundaryQueryFileNameNeverCutsAPath) {
  const std::string path = "C:\\ARVOS\\DLL\\ZLWIN.DLL";
  const auto exact = static_cast<std::uint32_t>(path.size() + 1);
  ModuleHandle handle = 0;
  ASSERT_EQ(::ModuleLoad(nullptr, 0, "ZLWIN", &handle), kNoError);
  struct Case {
    std::uint32_t size;
    ReturnCode code;
    std::string text;
  } cases[] = {
      {1, arvos::code::kBufferOverflow, ""},
      {4, arvos::code::kBufferOverflow, ""},
      {exact - 1, arvos::code::kBufferOverflow, ""},
      {exact, kNoError, path},
      {260, kNoError, path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(::ModuleQueryFileName(handle, c.size, buffer), c.code);
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(buffer[c.size], '#') << "written past the buffer's size";
  }

  char buffer[260] = "left from before";
  EXPECT_EQ(::ModuleQueryFileName(handle + 1000, sizeof buffer, buffer), arvos::code::kInvalidHandle);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(::ModuleFree(handle), kNoError);
  EXPECT_EQ(::ModuleFree(handle), arvos::code::kInvalidHandle);
}

TEST_F(Modules, BoundaryReplace) {
  ModuleHandle handle = 0;
  ASSERT_EQ(::ModuleLoad(nullptr, 0, "C:\\APPS\\Sample.dll", &handle), kNoError);
  EXPECT_EQ(::ModuleReplace("C:\\APPS\\None.dll", "C:\\NEW\\Sample2.dll", nullptr), kErrorFileNotFound);
  EXPECT_EQ(::ModuleReplace("C:\\APPS\\Sample.dll", "C:\\NEW\\Sample2.dll", "C:\\APPS\\Sample.bak"), kNoError);
  EXPECT_TRUE(ReadFile(DriveC("APPS/Sample.dll")) == ReadFile(SAMPLE_MODULE_2));
  EXPECT_TRUE(ReadFile(DriveC("APPS/Sample.bak")) == ReadFile(SAMPLE_MODULE_1));
  EXPECT_EQ(::ModuleReplace("C:\\APPS\\Sample.dll", nullptr, nullptr), kNoError);
  EXPECT_EQ(::FileDelete("C:\\APPS\\Sample.dll"), kNoError);
  EXPECT_EQ(::ModuleReplace(nullptr, nullptr, nullptr), arvos::code::kInvalidParameter);
  EXPECT_EQ(::ModuleFree(handle), kNoError);
}

}  // namespace
