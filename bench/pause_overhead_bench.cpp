// The installation at time scale 1: its wall time over the waits it asks the host for. The
// installer pauses through the host's event wait (EventWait, with the time asked for); the
// start-up's product information window shows the logo for the user's logo display time
// through a timer (TimerStart). Both are read from a traced run at time scale 0 on a host made
// the same way; then untraced runs at time scale 1 are timed, and their median taken.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "arvos/host.h"
#include "bench/bench_support.h"
#include "boundary/host.h"

namespace {

// A wait of this length waits without limit and is no pause.
constexpr const char* kNoTimeLimit = "4294967295";

struct Waits {
  double pausesMs = 0;
  double logoMs = 0;
};

Waits CountWaits(const std::vector<testing_support::TraceRow>& trace) {
  Waits waits;
  for (const testing_support::TraceRow& row : trace) {
    if (row.op == "EventWait" && !row.args.empty() && row.args[0] != kNoTimeLimit)
      waits.pausesMs += std::stod(row.args[0]);
    // TimerStart: window, timer id, period in ms.
    if (row.op == "TimerStart" && row.args.size() == 3) waits.logoMs += std::stod(row.args[2]);
  }
  return waits;
}

// A created host root; with `logo` false the user has set the logo display time to 0, so the
// product information window closes at once and the installation's own pauses are all it waits.
void MakeHost(bench::TempRoot& root, bool logo) {
  root.Prepare();
  if (!logo) ProfileWriteString(UserProfile, "ZL_ControlPanel", "LogoDisplayTime", "0");
  arvos::ResetHost();
}

Waits Calibrate(bool logo) {
  bench::TempRoot root;
  MakeHost(root, logo);
  std::string trace = root.Path() + "/calibration-trace.txt";
  bench::RunInstaller({root.Path(), "0", trace});
  return CountWaits(testing_support::ReadTrace(trace));
}

// The wall time may exceed the waits by this factor at most.
constexpr double kGoal = 1.01;

// Arg 0: logo display time 0, the wall time over the pauses alone. Arg 1: a default host,
// the wall time over the pauses and the logo's display time.
void InstallWallOverPauses(benchmark::State& state) {
  bool logo = state.range(0) != 0;
  Waits waits = Calibrate(logo);
  if (waits.pausesMs <= 0) {
    state.SkipWithError("the calibration installation made no pauses");
    return;
  }
  // The same installation at time scale 0: its work without the waits, which the overhead at
  // time scale 1 is compared with.
  std::vector<double> works;
  for (int i = 0; i < 3; ++i) {
    bench::TempRoot root;
    MakeHost(root, logo);
    works.push_back(bench::RunInstaller({root.Path(), "0", ""}).seconds * 1000);
  }
  std::vector<double> walls;
  for (auto _ : state) {
    bench::TempRoot root;
    MakeHost(root, logo);
    bench::Outcome run = bench::RunInstaller({root.Path(), "1", ""});
    if (run.status != 0) {
      state.SkipWithError("the installer failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    walls.push_back(run.seconds * 1000);
  }
  double wallMs = bench::Median(walls);
  double waitedMs = waits.pausesMs + waits.logoMs;
  state.counters["wall_ms"] = wallMs;
  state.counters["pauses_ms"] = waits.pausesMs;
  state.counters["logo_ms"] = waits.logoMs;
  state.counters["overhead_ms"] = wallMs - waitedMs;
  state.counters["work_ms"] = bench::Median(works);
  state.counters["ratio"] = wallMs / waitedMs;
  state.counters["goal"] = kGoal;
  state.counters["met"] = wallMs / waitedMs <= kGoal ? 1 : 0;
}
BENCHMARK(InstallWallOverPauses)->ArgName("logo")->Arg(0)->Arg(1)->UseManualTime()->Iterations(2)->Unit(
    benchmark::kMillisecond);

}  // namespace
