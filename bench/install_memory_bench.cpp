// Peak memory of an installation: the installer's resident high-water mark (its ru_maxrss, from
// wait4 in a small probe process), for a first installation on a fresh host and a
// reinstallation over it.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_support.h"

namespace {

// The peak of a headless installation may be this much at most.
constexpr double kGoalMiB = 8;

void InstallPeakMemory(benchmark::State& state) {
  double firstMiB = 0, againMiB = 0;
  for (auto _ : state) {
    bench::TempRoot root;
    root.Prepare();
    bench::Outcome first = bench::RunInstaller({root.Path(), "0", "", true});
    bench::Outcome again = bench::RunInstaller({root.Path(), "0", "", true});
    if (first.status != 0 || again.status != 0) {
      state.SkipWithError("the installer failed");
      return;
    }
    state.SetIterationTime(first.seconds);
    firstMiB = std::max(firstMiB, static_cast<double>(first.maxResidentKiB) / 1024.0);
    againMiB = std::max(againMiB, static_cast<double>(again.maxResidentKiB) / 1024.0);
  }
  state.counters["install_mib"] = firstMiB;
  state.counters["reinstall_mib"] = againMiB;
  state.counters["peak_mib"] = std::max(firstMiB, againMiB);
  state.counters["goal_mib"] = kGoalMiB;
  state.counters["met"] = std::max(firstMiB, againMiB) <= kGoalMiB ? 1 : 0;
}
BENCHMARK(InstallPeakMemory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
