// Measurements of the host's hot operations, each on a fresh temporary host root.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "arvos/host.h"
#include "bench/bench_support.h"
#include "boundary/host.h"
#include "installer/detection/detection.h"

namespace {

using bench::TempRoot;

// Writes `count` keys of one application in one transaction: one sync for the lot, not one per
// key, so that setting a case up takes moments.
void WriteKeys(std::string_view app, const char* prefix, int count, std::string_view value) {
  arvos::Host& host = arvos::TheHost();
  arvos::Transaction t(host.Db());
  for (int i = 0; i < count; ++i) host.UserProfile().Write(app, prefix + std::to_string(i), value);
  t.Commit();
}

void ProfileWrite(benchmark::State& state) {
  TempRoot root;
  std::uint64_t n = 0;
  for (auto _ : state) {
    std::string key = "key" + std::to_string(n++ % 1000);
    ProfileWriteString(UserProfile, "Bench", key.c_str(), "value");
  }
}
// Each write is synced before it returns: the disk's time, not the processor's, is the cost.
BENCHMARK(ProfileWrite)->UseRealTime();

void ProfileQuerySizeOfList(benchmark::State& state) {
  TempRoot root;
  WriteKeys("Bench", "key", static_cast<int>(state.range(0)), std::string_view("v", 2));
  std::uint32_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ProfileQuerySize(UserProfile, "Bench", nullptr, &size));
}
BENCHMARK(ProfileQuerySizeOfList)->Arg(10)->Arg(1000);

void ResolvePath(benchmark::State& state) {
  TempRoot root;
  const arvos::DriveMap& drives = arvos::TheHost().Drives();
  for (auto _ : state) benchmark::DoNotOptimize(drives.Resolve("c:\\arvos\\dll\\zlwin.dll"));
}
BENCHMARK(ResolvePath);

void IsInstalledWithTemplates(benchmark::State& state) {
  TempRoot root;
  WriteKeys("ZL_Deskscape:Templates", "Other:", static_cast<int>(state.range(0)), std::string_view("1", 2));
  for (auto _ : state) benchmark::DoNotOptimize(IsInstalled());
}
BENCHMARK(IsInstalledWithTemplates)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
