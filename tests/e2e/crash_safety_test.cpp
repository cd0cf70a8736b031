// Installations and uninstallations killed (SIGKILL) at random moments, as a power cut or a
// user ending the process would: after each kill the profile database is sound, no target file
// is half written, and running the same command again, uninterrupted, ends exactly where an
// uninterrupted run ends. The kill moments are drawn uniformly over the time an uninterrupted
// run takes on this machine, with a seeded generator whose seed every failure names
// (CRASH_TEST_SEED replays one). The kills are spread over batches, each a test of its own, so
// that no single test runs long; every kill gets a host root of its own, copied from a prepared
// one where the run needs an installation to start from.
//
// Also here: the temporary files of copies that a kill leaves behind, which the next copy into
// the same folder removes while sparing the ones of copies still under way.
#include <sys/file.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "boundary/files.h"
#include "tests/e2e/host_state.h"
#include "tests/support/setup_program.h"
#include "tests/support/child_process.h"

namespace {

using namespace testing_support;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;
constexpr int kBatches = 5;
constexpr int kKillsPerBatch = 10;
// A run can end before its kill comes; the batch goes on drawing moments until it has its kills.
constexpr int kAttemptsPerBatch = 4 * kKillsPerBatch;

constexpr const char* kUninstallAnswers = "press:1001;yes;yes";

std::uint64_t BaseSeed() {
  static const std::uint64_t seed = []() -> std::uint64_t {
    if (const char* text = std::getenv("CRASH_TEST_SEED")) return std::strtoull(text, nullptr, 10);
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
  }();
  return seed;
}

// The middle of three timings, so that one run slowed by a loaded machine does not set the range.
Millis Median(std::vector<Millis> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class CrashFixture : public SetupProgram, public ::testing::WithParamInterface<int> {
 protected:
  // One run of the installer as a child of its own, on the current host root; none of its
  // output is looked at.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args, const std::string& answers) {
    std::vector<std::string> argv{OVANI_SETUP};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv, Settings{{"ARVOS_ANSWERS", answers}});
  }

  // How long an uninterrupted run takes; it must end by itself with status 0.
  Millis TimeRun(const std::vector<std::string>& args, const std::string& answers) {
    auto child = Start(args, answers);
    const Outcome& end = child->WaitUntil(Clock::now() + std::chrono::seconds(60));
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.status, 0) << end.err;
    return std::chrono::duration_cast<Millis>(Clock::now() - child->StartedAt());
  }

  // Starts a run and kills it `delay` after its start; true when the kill ended it (it may
  // have ended by itself before; then it must have succeeded).
  bool RunKilledAfter(Millis delay, const std::vector<std::string>& args, const std::string& answers) {
    auto child = Start(args, answers);
    std::this_thread::sleep_until(child->StartedAt() + delay);
    const Outcome& end = child->Kill();
    if (!end.Killed()) {
      EXPECT_EQ(end.status, 0) << "a run that ended before its kill";
    }
    return end.Killed();
  }

  // What a kill may leave: a sound database (when it got as far as making one) and each
  // product file either whole or not there.
  void ExpectNothingBroken() {
    std::string db = host_ + "/profile.db";
    if (fs::exists(db)) {
      EXPECT_EQ(IntegrityOf(db), "ok");
    }
    for (const ProductFile& f : kProductFiles) {
      if (Exists(f.target)) {
        EXPECT_TRUE(ReadFile(DriveC(f.target)) == SourceFile(f.source)) << f.target << " is damaged";
      }
    }
  }

  HostState State() { return StateOf(Take()); }

  // Makes the current host root a copy of `from` (no process may be using either). The
  // database's shared-memory index is left out: it belongs to a running program, and the next
  // one rebuilds it from the log.
  void CopyHost(const std::string& from) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      fs::path to = fs::path(host_) / fs::relative(entry.path(), from);
      if (entry.is_directory()) {
        fs::create_directories(to);
      } else if (!entry.path().string().ends_with("-shm")) {
        fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
      }
    }
  }

  // The batch's random moments, within [0, range].
  class Moments {
   public:
    Moments(std::uint64_t seed, Millis range) : rng_(seed), range_(range) {}
    Millis Next() { return Millis(std::uniform_int_distribution<long>(0, range_.count())(rng_)); }

   private:
    std::mt19937_64 rng_;
    Millis range_;
  };

  std::uint64_t Seed() const { return BaseSeed() + static_cast<std::uint64_t>(GetParam()); }
  std::string SeedNote() const {
    return "seed " + std::to_string(BaseSeed()) + ", batch " + std::to_string(GetParam()) +
           " (CRASH_TEST_SEED=" + std::to_string(BaseSeed()) + " replays it)";
  }
};

class E2eCrashInstall : public CrashFixture {
 protected:
  // A clean installation on a fresh host: its state, and how long it took (timed once for
  // all batches).
  HostState Reference(Millis* duration) {
    static std::optional<Millis> timed;
    std::vector<Millis> times;
    for (int run = 0; run < (timed ? 1 : 3); ++run) {
      FreshHost();
      times.push_back(TimeRun({"/USELIBPATH"}, ""));
    }
    if (!timed) timed = Median(times);
    *duration = *timed;
    return State();
  }
};

// A first installation killed at a random moment: the run again completes it, with every
// object, class and profile entry once, the files whole and no temporary file left over.
TEST_P(E2eCrashInstall, KilledAtRandomMomentsThenRunAgain) {
  SCOPED_TRACE(SeedNote());
  Millis duration{};
  const HostState installed = Reference(&duration);
  ASSERT_FALSE(HasFailure()) << "the uninterrupted installation failed";
  Moments moments(Seed(), duration);

  int kills = 0;
  for (int attempt = 0; attempt < kAttemptsPerBatch && kills < kKillsPerBatch && !HasFailure(); ++attempt) {
    FreshHost();
    Millis delay = moments.Next();
    SCOPED_TRACE("killed " + std::to_string(delay.count()) + " ms after its start, of " +
                 std::to_string(duration.count()) + " ms");
    kills += RunKilledAfter(delay, {"/USELIBPATH"}, "");
    ExpectNothingBroken();

    RunSetup({"/USELIBPATH"});
    EXPECT_TRUE(SameState(State(), installed));
    EXPECT_EQ(IntegrityOf(host_ + "/profile.db"), "ok");
    EXPECT_TRUE(ProductFilesInstalled(host_));
  }
  EXPECT_EQ(kills, kKillsPerBatch);
}

INSTANTIATE_TEST_SUITE_P(, E2eCrashInstall, ::testing::Range(0, kBatches));

class E2eCrashUninstall : public CrashFixture {
 protected:
  // How long an uninstallation takes, on copies of the installed host `installed` (timed once
  // for all batches); each timed run must remove the product.
  Millis UninstallTime(const std::string& installed, const HostState& removed) {
    static std::optional<Millis> timed;
    if (timed) return *timed;
    std::vector<Millis> times;
    for (int run = 0; run < 3; ++run) {
      FreshHost();
      CopyHost(installed);
      times.push_back(TimeRun({}, kUninstallAnswers));
      EXPECT_TRUE(SameState(State(), removed)) << "after an uninterrupted uninstallation";
    }
    timed = Median(times);
    return *timed;
  }
};

// An uninstallation killed at a random moment: the run again removes what is left, back to
// the host as it was before the installation.
//
// A kill after the last profile entry went but before both files were deleted leaves nothing
// that tells the product is there: the run again offers no uninstallation, and the files it
// did not get to stay, whole.
TEST_P(E2eCrashUninstall, KilledAtRandomMomentsThenRunAgain) {
  SCOPED_TRACE(SeedNote());
  const HostState before = State();
  RunSetup({"/USELIBPATH"});
  const std::string installed = host_;
  Millis duration = UninstallTime(installed, before);
  ASSERT_FALSE(HasFailure()) << "the uninterrupted installation or uninstallation failed";
  Moments moments(Seed(), duration);

  int kills = 0;
  for (int attempt = 0; attempt < kAttemptsPerBatch && kills < kKillsPerBatch && !HasFailure(); ++attempt) {
    FreshHost();
    CopyHost(installed);
    Millis delay = moments.Next();
    SCOPED_TRACE("killed " + std::to_string(delay.count()) + " ms after its start, of " +
                 std::to_string(duration.count()) + " ms");
    kills += RunKilledAfter(delay, {}, kUninstallAnswers);
    ExpectNothingBroken();

    bool nothingLeft = SameState(State(), before);
    Outcome again = RunSetup({}, {{"ARVOS_ANSWERS", nothingLeft ? "press:1001" : kUninstallAnswers}});
    EXPECT_TRUE(SameState(State(), before));
    EXPECT_EQ(IntegrityOf(host_ + "/profile.db"), "ok");
    bool asked = false;
    for (const TraceRow& row : OfOp(again.trace, "MessageBox"))
      asked = asked || (row.args.size() > 1 && row.args[1].starts_with("About to uninstall"));
    EXPECT_EQ(asked, !nothingLeft) << "the run again offered the uninstallation; its transcript:\n" << again.err;
    for (const ProductFile& f : kProductFiles) {
      if (nothingLeft && Exists(f.target)) {
        EXPECT_TRUE(ReadFile(DriveC(f.target)) == SourceFile(f.source)) << f.target;
      } else {
        EXPECT_FALSE(Exists(f.target)) << f.target;
      }
    }
  }
  EXPECT_EQ(kills, kKillsPerBatch);
}

INSTANTIATE_TEST_SUITE_P(, E2eCrashUninstall, ::testing::Range(0, kBatches));

// ---------------------------------------------------------------------------------------------
// Temporary files of copies

constexpr const char* kTempPrefix = ".arvos-copy-";

// Holds a lock on a file the way a copy under way holds one on its temporary file.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0) << path;
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// Locks a file from a child process that is then killed, as a copy killed mid-way would.
void LockFromKilledProcess(const std::string& path) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ASSERT_GT(pid, 0);
  ::close(ready[1]);
  char byte = 0;
  EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not take the lock";
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

enum class Kind { kUnlocked, kLockedByKilledProcess, kLockedByLiveCopy, kFolder, kLinkToAFileElsewhere };

struct LeftoverCase {
  const char* name;
  std::string entry;  // the name in the target folder
  Kind kind;
  bool removed;
};

const LeftoverCase kLeftovers[] = {
    {"a temporary file nobody holds (its process died)", std::string(kTempPrefix) + "AbC123", Kind::kUnlocked, true},
    {"one whose holder was killed", std::string(kTempPrefix) + "dead01", Kind::kLockedByKilledProcess, true},
    {"one of a copy still under way", std::string(kTempPrefix) + "live01", Kind::kLockedByLiveCopy, false},
    {"a folder of that name", std::string(kTempPrefix) + "folder", Kind::kFolder, false},
    {"a link of that name (not followed)", std::string(kTempPrefix) + "link01", Kind::kLinkToAFileElsewhere, false},
    {"a file whose name only resembles one", ".arvos-copyX12345", Kind::kUnlocked, false},
    {"a user's file", "notes.txt", Kind::kUnlocked, false},
};

class E2eCrashCopyLeftovers : public testing_support::TempHost {};

// The next copy into a folder removes the temporary files that killed copies left there, and
// nothing else: not a copy still under way, not what only looks like one, not another folder's.
TEST_F(E2eCrashCopyLeftovers, TheNextCopyIntoTheFolderRemovesThem) {
  testing_support::Watchdog watchdog(30);
  WriteFile(DriveC("src/Data.bin"), "new data");
  std::string elsewhere = WriteFile(DriveC("elsewhere/kept.txt"), "kept");
  std::string otherFolderLeftover = WriteFile(DriveC("other/") + kTempPrefix + "AbC123", "half");
  std::vector<std::unique_ptr<HeldLock>> live;
  for (const LeftoverCase& c : kLeftovers) {
    std::string path = DriveC("dst/") + c.entry;
    if (c.kind == Kind::kFolder) {
      fs::create_directories(path);
    } else if (c.kind == Kind::kLinkToAFileElsewhere) {
      fs::create_directories(DriveC("dst"));
      fs::create_symlink(elsewhere, path);
    } else {
      WriteFile(path, "half a fi");
    }
    if (c.kind == Kind::kLockedByKilledProcess) LockFromKilledProcess(path);
    if (c.kind == Kind::kLockedByLiveCopy) live.push_back(std::make_unique<HeldLock>(path));
  }

  ASSERT_EQ(FileCopy("C:\\src\\Data.bin", "C:\\dst\\Data.bin", kCopyReplace), kNoError);
  EXPECT_EQ(ReadFile(DriveC("dst/Data.bin")), "new data");
  for (const LeftoverCase& c : kLeftovers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(fs::symlink_status(DriveC("dst/") + c.entry)), !c.removed);
  }
  EXPECT_EQ(ReadFile(elsewhere), "kept");
  EXPECT_TRUE(fs::exists(otherFolderLeftover)) << "a copy cleans up only its own target folder";
}

// Copies into one folder from several threads at once (each sweeping the folder as it starts)
// all succeed, and none of them leaves a temporary file: a sweep never takes the file of a
// copy under way.
TEST_F(E2eCrashCopyLeftovers, CopiesAtOnceNeverTakeEachOthersFiles) {
  testing_support::Watchdog watchdog(60);
  constexpr int kThreads = 4;
  constexpr int kCopies = 25;
  std::string data(64 * 1024, 'x');
  WriteFile(DriveC("src/Data.bin"), data);
  fs::create_directories(DriveC("dst"));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::string target = "C:\\dst\\Data" + std::to_string(t % 2) + ".bin";
      for (int i = 0; i < kCopies; ++i)
        if (FileCopy("C:\\src\\Data.bin", target.c_str(), kCopyReplace) != kNoError) ++failures;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(ReadFile(DriveC("dst/Data0.bin")), data);
  EXPECT_EQ(ReadFile(DriveC("dst/Data1.bin")), data);
  EXPECT_EQ(CopyLeftovers(DriveC("dst")), std::vector<std::string>{});
}

}  // namespace
