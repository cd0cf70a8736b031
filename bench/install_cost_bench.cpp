// The installer's own cost: a full unattended installation at time scale 0, run as the real
// program in a child process, against a baseline that makes the same file copies and as many
// profile writes and shell transactions straight through the host's interface. The baseline
// runs twice: as a program of its own (direct-install), timed from its start to its end like
// the installer, which is the comparison of the goal; and inside this process, which shows
// what starting and ending a program costs. All start from an equally fresh, already created
// host root and open its database themselves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "bench/bench_support.h"
#include "boundary/host.h"

namespace {

struct Copy {
  std::string source, target, options;
};

// What an installation wrote, counted from its trace. Only calls that changed something count:
// a deregistration of a class that was not registered rolls back without touching the disk.
struct InstallWork {
  std::vector<Copy> copies;
  int shellTransactions = 0;
  int profileWrites = 0;
};

const std::set<std::string> kShellWrites = {"ShellRegisterClass", "ShellDeregisterClass", "ShellCreateObject",
                                            "ShellSetObjectData", "ShellDestroyObject"};
const std::set<std::string> kProfileWrites = {"ProfileWriteData", "ProfileWriteString"};

InstallWork CountWork(const std::vector<testing_support::TraceRow>& trace) {
  InstallWork work;
  for (const testing_support::TraceRow& row : trace) {
    bool changed = row.result != "0";
    if (row.op == "FileCopy" && !changed && row.args.size() == 3) work.copies.push_back({row.args[0], row.args[1], row.args[2]});
    if (kShellWrites.count(row.op) && changed) ++work.shellTransactions;
    if (kProfileWrites.count(row.op) && changed) ++work.profileWrites;
  }
  return work;
}

// One traced installation, untimed, to learn what the baseline has to do.
InstallWork Calibrate() {
  bench::TempRoot root;
  root.Prepare();
  std::string trace = root.Path() + "/calibration-trace.txt";
  bench::RunInstaller({root.Path(), "0", trace});
  return CountWork(testing_support::ReadTrace(trace));
}

// What the host's database journal holds: every page written since the host was last closed
// (an installation is far too small to fold the journal into the database).
double JournalKiB(const std::string& root) {
  std::error_code ec;
  auto bytes = std::filesystem::file_size(root + "/profile.db-wal", ec);
  return ec ? 0 : static_cast<double>(bytes) / 1024.0;
}

bench::Outcome RunDirect(const InstallWork& work, const std::string& root) {
  std::vector<std::string> argv{DIRECT_INSTALL, std::to_string(work.shellTransactions),
                                std::to_string(work.profileWrites)};
  for (const Copy& copy : work.copies) argv.insert(argv.end(), {copy.source, copy.target, copy.options});
  return bench::RunProgram(argv, {root, "0", ""});
}

// The same work as direct-install, in this process. Returns the seconds taken; the host is
// closed afterwards, untimed, as a program ends without closing it.
double RunInProcess(const InstallWork& work) {
  auto start = std::chrono::steady_clock::now();
  arvos::TheHost();
  for (const Copy& copy : work.copies)
    FileCopy(copy.source.c_str(), copy.target.c_str(), static_cast<std::uint32_t>(std::stoul(copy.options)));
  for (int i = 0; i < work.shellTransactions; ++i) {
    std::string title = "Folder " + std::to_string(i);
    std::string setup = "OBJECTID=<BENCH_" + std::to_string(i) + ">";
    ShellCreateObject("DSFolder", title.c_str(), setup.c_str(), "<DS_DESKTOP>", kFailIfExists);
  }
  for (int i = 0; i < work.profileWrites; ++i)
    ProfileWriteString(UserProfile, "Bench", ("key" + std::to_string(i)).c_str(), "1");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  arvos::ResetHost();
  return seconds;
}

// The three alternate, so that a slow moment of the disk falls on all of them.
void InstallerCostOverBaseline(benchmark::State& state) {
  InstallWork work = Calibrate();
  if (work.copies.size() != 2 || work.shellTransactions == 0) {
    state.SkipWithError("the calibration installation did not complete");
    return;
  }
  std::vector<double> installer, direct, inProcess;
  double installerJournalKiB = 0, directJournalKiB = 0;
  for (auto _ : state) {
    bench::TempRoot installRoot;
    installRoot.Prepare();
    bench::Outcome run = bench::RunInstaller({installRoot.Path(), "0", ""});
    bench::TempRoot directRoot;
    directRoot.Prepare();
    bench::Outcome baseline = RunDirect(work, directRoot.Path());
    if (run.status != 0 || baseline.status != 0) {
      state.SkipWithError("the installer or the direct baseline failed");
      return;
    }
    installer.push_back(run.seconds);
    direct.push_back(baseline.seconds);
    state.SetIterationTime(run.seconds);
    installerJournalKiB = JournalKiB(installRoot.Path());
    directJournalKiB = JournalKiB(directRoot.Path());

    bench::TempRoot inProcessRoot;
    inProcessRoot.Prepare();
    inProcess.push_back(RunInProcess(work));
  }
  double installerMs = bench::Median(installer) * 1000, directMs = bench::Median(direct) * 1000,
         inProcessMs = bench::Median(inProcess) * 1000;
  state.counters["installer_ms"] = installerMs;
  state.counters["direct_ms"] = directMs;
  state.counters["ratio"] = installerMs / directMs;
  state.counters["in_process_ms"] = inProcessMs;
  state.counters["ratio_in_process"] = installerMs / inProcessMs;
  state.counters["installer_journal_kib"] = installerJournalKiB;
  state.counters["direct_journal_kib"] = directJournalKiB;
  state.counters["shell_tx"] = work.shellTransactions;
  state.counters["profile_writes"] = work.profileWrites;
  state.counters["copies"] = static_cast<double>(work.copies.size());
}
BENCHMARK(InstallerCostOverBaseline)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

}  // namespace
