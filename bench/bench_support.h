// What the benchmarks share: a temporary host root, programs run as child processes (their wall
// time and peak memory), the installer's trace read back, and a median.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// How one run of a program ended.
struct ChildRun {
  int status = -1;             // exit status; 128 + the signal; -1 when it could not start
  double seconds = 0;          // wall time from the start of the child to its end
  double maxResidentMiB = 0;   // the program's peak resident memory, with probeMemory
};

// The host's settings for a program run as a child, on the headless display.
struct ChildOptions {
  std::string root;       // the host root
  std::string timescale;  // ARVOS_TIMESCALE
  std::string trace;      // ARVOS_TRACE; empty for none
  // Run through a small probe program that reports the program's peak resident memory: the
  // ru_maxrss of a child forked from this process would count this process's memory too.
  bool probeMemory = false;
};

// Runs the real installer unattended (/USELIBPATH) on the headless display, with no input and
// its output thrown away.
ChildRun RunInstaller(const ChildOptions& options);

// Runs a program (argv[0] its path) the same way: no input, output thrown away.
ChildRun RunProgram(const std::vector<std::string>& argv, const ChildOptions& options);

// The path of the installer program, beside the product files it installs.
std::string InstallerPath();

// One trace line, its texts unescaped.
struct TraceRow {
  std::string thread;
  std::string op;
  std::vector<std::string> args;
  std::string result;
};

std::vector<TraceRow> ReadTrace(const std::string& path);

double Median(std::vector<double> values);

}  // namespace bench
