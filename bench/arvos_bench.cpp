// Measurements of the host's hot operations, each on a fresh temporary host root.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "arvos/host.h"
#include "host/host.h"
#include "removal/detection.h"

namespace {

namespace fs = std::filesystem;

// A temporary host root for one benchmark, removed afterwards.
class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "arvos-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    ::setenv("ARVOS_ROOT", path_.c_str(), 1);
    ::setenv("ARVOS_TIMESCALE", "0", 1);
    ::unsetenv("ARVOS_TRACE");
    ::unsetenv("ARVOS_FAULTS");
    arvos::ResetHost();
  }
  ~TempRoot() {
    arvos::ResetHost();
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

void ProfileWrite(benchmark::State& state) {
  TempRoot root;
  std::uint64_t n = 0;
  for (auto _ : state) {
    std::string key = "key" + std::to_string(n++ % 1000);
    ProfileWriteString(UserProfile, "Bench", key.c_str(), "value");
  }
}
BENCHMARK(ProfileWrite);

void ProfileQuerySizeOfList(benchmark::State& state) {
  TempRoot root;
  for (int i = 0; i < state.range(0); ++i)
    ProfileWriteString(UserProfile, "Bench", ("key" + std::to_string(i)).c_str(), "v");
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
  arvos::Profile& profile = arvos::TheHost().UserProfile();
  for (int i = 0; i < state.range(0); ++i) profile.Write("ZL_Deskscape:Templates", "Other:" + std::to_string(i), "1");
  for (auto _ : state) benchmark::DoNotOptimize(IsInstalled());
}
BENCHMARK(IsInstalledWithTemplates)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
