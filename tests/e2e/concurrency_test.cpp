// Two installers on one host at the same time, both unattended into the same target: one runs,
// the other (unless the first has ended before it starts) says that another installation is
// running and ends with nothing changed; the host then holds one complete installation, the same
// as a single installer leaves (no object, class or profile entry twice, nothing missing), in a
// sound database, with whole files and no temporary file left over. Repeated a few times from
// each starting point, to give the races a chance. An installer held at its start keeps a second
// one out for as long as it runs, and killed, keeps out none.
//
// Also here: the shell's own part in that, made certain rather than left to chance. An object
// is created only if its class is still registered when the creation is written, so another
// process deregistering the class meanwhile (as a reinstallation does first) can never leave an
// object whose class hook never ran.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "boundary/shell.h"
#include "tests/e2e/host_state.h"
#include "tests/support/setup_program.h"
#include "tests/support/child_process.h"
#include "tests/support/shell_support.h"

namespace {

using namespace testing_support;

constexpr int kRounds = 3;

class E2eConcurrentInstall : public SetupProgram {
 protected:
  // Starts two unattended installations on the current host root at once and waits for both;
  // their transcripts, in start order.
  std::vector<std::string> InstallTwiceAtOnce() {
    std::vector<std::unique_ptr<ChildProcess>> children;
    const std::vector<std::string> argv{OVANI_SETUP, "/USELIBPATH"};
    for (int n = 0; n < 2; ++n) children.push_back(std::make_unique<ChildProcess>(argv, Settings{}));
    auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(60);
    std::vector<std::string> transcripts;
    for (int n = 0; n < 2; ++n) {
      const Outcome& end = children[n]->WaitUntil(deadline);
      EXPECT_FALSE(end.timedOut) << "installer " << n << " did not end:\n" << end.err;
      EXPECT_EQ(end.status, 0) << "installer " << n << ":\n" << end.err;
      transcripts.push_back(end.err);
    }
    return transcripts;
  }
};

// Where both installers start from.
enum class Start {
  kNewRoot,        // nothing yet: they also make the root and its database together
  kPreparedRoot,   // a root as `arvos init` leaves it
  kInstalledRoot,  // the product installed: two reinstallations
};

struct StartCase {
  const char* name;
  Start start;
};

const StartCase kStarts[] = {
    {"a new host root", Start::kNewRoot},
    {"a prepared host root", Start::kPreparedRoot},
    {"a host with the product installed", Start::kInstalledRoot},
};

constexpr const char* kAnotherRunning = "Another installation of Ovani is running.  Try again when it has ended.";

// Each run ends by itself: it either installs and ends its dialog as an unattended run ends it,
// or finds the other at work and ends at its box without showing its dialog. At least one
// installs, and the host ends complete.
TEST_F(E2eConcurrentInstall, TwoInstallersAtOnceLeaveOneCompleteInstallation) {
  RunSetup({"/USELIBPATH"});
  const HostState single = StateOf(Take());

  for (const StartCase& c : kStarts) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round + 1));
      FreshHost();
      if (c.start == Start::kPreparedRoot) Arvos({"init"});
      if (c.start == Start::kInstalledRoot) RunSetup({"/USELIBPATH"});
      std::vector<std::string> transcripts = InstallTwiceAtOnce();
      int installed = 0;
      for (const std::string& transcript : transcripts) {
        bool ran = transcript.find("dialog 6000 \"Ovani - Installation\" dismissed") != std::string::npos;
        bool turnedAway = transcript.find(kAnotherRunning) != std::string::npos;
        EXPECT_NE(ran, turnedAway) << transcript;
        EXPECT_EQ(turnedAway, transcript.find("dialog 6000") == std::string::npos) << transcript;
        installed += ran;
      }
      EXPECT_GE(installed, 1);

      EXPECT_TRUE(SameState(StateOf(Take()), single));
      EXPECT_EQ(IntegrityOf(host_ + "/profile.db"), "ok");
      EXPECT_TRUE(ProductFilesInstalled(host_));
      if (HasFailure()) return;
    }
  }
}

// An installer held in its product information window (shown for a minute at the real time
// scale) has the host's installation lock: a second one started meanwhile shows the warning box
// with the installer's caption and OK, changes nothing and ends with 0. Once the first is
// killed, the kernel has let its lock go and the next installer installs.
TEST_F(E2eConcurrentInstall, AnInstallerAtWorkKeepsASecondOutUntilItIsKilled) {
  Arvos({"init"});
  Arvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "60000"});
  const std::string firstTrace = root_ + "/first-trace.txt";
  ChildProcess first({OVANI_SETUP, "/USELIBPATH"}, {{"ARVOS_TIMESCALE", "1"}, {"ARVOS_TRACE", firstTrace}});
  ASSERT_TRUE(first.Started());
  auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(30);
  while (!FindStep(ReadTrace(firstTrace), {"InstallLockAcquire", {}, "0"})) {
    ASSERT_LT(ChildProcess::Clock::now(), deadline) << "the first installer never took the lock";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const Snapshot before = Take();

  Outcome second = RunSetup({"/USELIBPATH"});
  EXPECT_TRUE(SameSteps(
      Slice(
          ThreadRows(second.trace, "main"), [](const TraceRow& row) { return row.op == "InstallLockAcquire"; },
          [](const TraceRow& row) { return row.op == "MessageBox"; }),
      {{"InstallLockAcquire", {}, "32"},
       {"MessageBox", {Caption(), kAnotherRunning, "OK|WARNING|DEFAULT1|MOVABLE", "0"}, "OK"}}))
      << "the second installer";
  EXPECT_NE(second.err.find(kAnotherRunning), std::string::npos) << second.err;
  EXPECT_TRUE(OfOp(second.trace, "FileCopy").empty());
  ExpectSame(Take(), before);
  EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL"));

  EXPECT_TRUE(first.Kill().Killed());
  Outcome third = RunSetup({"/USELIBPATH"});
  EXPECT_EQ(OfOp(third.trace, "InstallLockAcquire").at(0).result, "0");
  EXPECT_NE(third.err.find("dialog 6000 \"Ovani - Installation\" dismissed"), std::string::npos) << third.err;
  EXPECT_TRUE(ProductFilesInstalled(host_));
}

// ---------------------------------------------------------------------------------------------
// The shell against another process

class E2eConcurrentShell : public testing_support::OvaniHost {};

// A second connection to the host's database, standing for another process.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~OtherProcess() { sqlite3_close(db_); }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

 private:
  sqlite3* db_ = nullptr;
};

// Told when the host's connection finds the database locked, then retries as the host does.
std::atomic<bool> gCreationWaits{false};
int NoteTheWait(void*, int) {
  gCreationWaits = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

// Another process holds the database while a place is being created, deregisters the place
// class and lets go: the creation then fails, and leaves neither an object nor a half record.
TEST_F(E2eConcurrentShell, ACreationDoesNotOutliveItsClassBeingDeregisteredMeanwhile) {
  testing_support::Watchdog watchdog(30);
  ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
  OtherProcess other(root_ + "/profile.db");
  sqlite3_busy_handler(arvos::TheHost().Db().Handle(), NoteTheWait, nullptr);
  gCreationWaits = false;

  other.Exec("BEGIN IMMEDIATE");
  ObjectHandle created = 1;
  std::thread creation([&created] {
    created = ShellCreateObject("OvPlace", "Victim", "", "<DS_DESKTOP>", kUpdateIfExists);
  });
  while (!gCreationWaits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  other.Exec("DELETE FROM shell_classes WHERE name = CAST('OvPlace' AS BLOB)");
  other.Exec("COMMIT");
  creation.join();

  EXPECT_EQ(created, 0u);
  for (const arvos::ShellObject& o : Desktop().Objects()) EXPECT_NE(o.title, "Victim");
  EXPECT_TRUE(arvos::TheHost().UserProfile().KeyNames("Ovani:PlaceHandles").empty());
}

}  // namespace
