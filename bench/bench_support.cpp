#include "bench/bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "arvos/host.h"

namespace bench {
namespace fs = std::filesystem;

TempRoot::TempRoot() {
  std::string pattern = (fs::temp_directory_path() / "arvos-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
  ::setenv("ARVOS_ROOT", path_.c_str(), 1);
  ::setenv("ARVOS_TIMESCALE", "0", 1);
  for (const char* name : {"ARVOS_TRACE", "ARVOS_FAULTS", "ARVOS_ANSWERS"}) ::unsetenv(name);
  arvos::ResetHost();
}

TempRoot::~TempRoot() {
  arvos::ResetHost();
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

void TempRoot::Prepare() {
  arvos::TheHost();
  arvos::ResetHost();
}

std::string InstallerPath() { return OVANI_SETUP; }

namespace {

// A benchmark at the real time scale waits out every pause; a hang still ends.
constexpr std::chrono::minutes kRunLimit{10};

// The host's settings for the child, over none of this process's own.
testing_support::Settings HostOf(const ChildOptions& options) {
  return {{"ARVOS_ROOT", options.root},
          {"ARVOS_TIMESCALE", options.timescale},
          {"ARVOS_DISPLAY", "headless"},
          {"ARVOS_TRACE", options.trace}};
}

// Runs the program under the probe, which reports the program's own peak memory and status on
// its standard output: "<maxrss_kib> <status>".
Outcome RunProbed(std::vector<std::string> argv, const ChildOptions& options) {
  argv.insert(argv.begin(), RUSAGE_PROBE);
  Outcome run = testing_support::RunProgram(argv, HostOf(options), kRunLimit, testing_support::HostSettings::kFresh);
  long maxRssKiB = 0;
  int status = -1;
  if (run.status != 0 || std::sscanf(run.out.c_str(), "%ld %d", &maxRssKiB, &status) != 2) {
    run.status = -1;
    return run;
  }
  run.status = status;
  run.maxResidentKiB = maxRssKiB;
  return run;
}

}  // namespace

Outcome RunProgram(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (options.probeMemory) return RunProbed(argv, options);
  return testing_support::RunProgram(argv, HostOf(options), kRunLimit, testing_support::HostSettings::kFresh);
}

Outcome RunInstaller(const ChildOptions& options) { return RunProgram({InstallerPath(), "/USELIBPATH"}, options); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
