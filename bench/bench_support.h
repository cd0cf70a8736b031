// What the benchmarks share: a temporary host root, programs run as child processes through the
// test kit (their wall time and peak memory), and a median. Traces are read with the kit's
// reader (tests/support/trace.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/trace.h"

namespace bench {

// A temporary host root for one benchmark: ARVOS_ROOT points at it, the time scale is 0 and
// no trace, faults or answers are set. Removed, with the host dropped, at the end.
class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& Path() const { return path_; }

  // Creates the root's files and database as a first use does, then closes the host again, so
  // that what is timed next opens an existing host.
  void Prepare();

 private:
  std::string path_;
};

// How one run of a program ended: the test kit's outcome, with its wall time and peak memory.
using testing_support::Outcome;

// The host's settings for a program run as a child, on the headless display.
struct ChildOptions {
  std::string root;       // the host root
  std::string timescale;  // ARVOS_TIMESCALE
  std::string trace;      // ARVOS_TRACE; empty for none
  // Run through a small probe program that reports the program's peak resident memory: the
  // ru_maxrss of a child forked from this process would count this process's memory too.
  bool probeMemory = false;
};

// Runs the real installer unattended (/USELIBPATH) on the headless display, with no input.
Outcome RunInstaller(const ChildOptions& options);

// Runs a program (argv[0] its path) the same way.
Outcome RunProgram(const std::vector<std::string>& argv, const ChildOptions& options);

// The path of the installer program, beside the product files it installs.
std::string InstallerPath();

double Median(std::vector<double> values);

}  // namespace bench
