// Programs run as child processes, the one way the tests and the benchmarks start the installer,
// the `arvos` command or any other program. A child inherits this process's environment with
// some settings changed, reads nothing (or a pipe the parent writes to), and writes its output
// into memory that the parent reads back whenever it likes, also after killing it; or it runs on
// a terminal of its own, which the parent reads and writes. A child that outlives its time limit
// is killed and reported as timed out; one still running when its object goes is killed, so none
// outlives its test. Nothing here depends on the test framework: the benchmarks use it too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/trace.h"

namespace testing_support {

// Changes to the environment: a name with a value sets it, with an empty value removes it.
using Settings = std::map<std::string, std::string>;

// How a child ended and what it wrote.
struct Outcome {
  int status = -1;          // the exit status; 128 + the signal when a signal ended it; -1 when it did not run
  int waitStatus = 0;       // the same as waitpid gives it, to tell a signal from an exit status above 128
  bool timedOut = false;    // it did not end within its limit and was killed
  std::string out, err;     // what it wrote to stdout and stderr
  std::vector<std::string> transcript;  // stderr line by line: the headless display's transcript
  TraceRows trace;          // the boundary's trace, when the runner gave it one
  double seconds = 0;       // wall time from its start to its end
  long maxResidentKiB = 0;  // its peak resident memory, as the kernel counts it for a child
  std::string problem;      // why it could not be started or followed; empty when it could

  bool Killed() const;  // ended by SIGKILL, the limit's or a test's
};

// Settings of the host (every ARVOS_ name) are dropped from the inherited environment first
// when `hostSettings` is kFresh, so that only the ones given reach the child.
enum class HostSettings { kInherit, kFresh };

// This process's environment as "NAME=value" entries, changed by `settings`.
std::vector<std::string> ChildEnvironment(const Settings& settings, HostSettings hostSettings = HostSettings::kInherit);

// What the child reads: nothing; what the parent writes to it (a person's session typed into a
// program that reads its commands); or a terminal of its own, which it writes to as well.
enum class ChildInput { kNone, kPipe, kPty };

// The size of a child's terminal.
struct TerminalSize {
  int rows = 24, cols = 80;
};

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `argv` (argv[0] the program's path) with this process's environment changed by
  // `settings`; Started() tells whether it runs. With ChildInput::kPty the child runs in a session
  // of its own on a new terminal of `terminal`'s size, its controlling terminal and its standard
  // streams; what it writes is read from Terminal(), not from Out() and Err(), and it is killed
  // when this process ends.
  ChildProcess(const std::vector<std::string>& argv, const Settings& settings,
               HostSettings hostSettings = HostSettings::kInherit, ChildInput input = ChildInput::kNone,
               TerminalSize terminal = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && !collected_; }
  Clock::time_point StartedAt() const { return started_; }

  // Waits for the child to end by itself until `deadline`, then kills it. The outcome holds
  // everything it wrote until then.
  const Outcome& WaitUntil(Clock::time_point deadline);
  const Outcome& WaitFor(std::chrono::milliseconds limit) { return WaitUntil(Clock::now() + limit); }
  // Kills the child, if it still runs, and collects it.
  const Outcome& Kill();
  // Collects the child if it has ended, without waiting; true when it has.
  bool Ended();
  // How it ended, once it has been collected.
  const Outcome& Result() const { return outcome_; }

  // What it has written so far, also while it runs.
  std::string Out() const;
  std::string Err() const;

  // For a child started with ChildInput::kPipe: writes to its standard input; false when it
  // has none or no longer reads. Closing the input is the end of what it reads.
  bool Write(const std::string& text);
  void CloseInput();

  // For a child started with ChildInput::kPty: the terminal's other side, which reads what the
  // child writes and writes what it reads; -1 for other children. It stays open until the object
  // goes, after the child's end too.
  int Terminal() const { return terminal_; }

 private:
  // What the child's side of its streams is not, when they cannot be had.
  static constexpr int kNoStreams = -2;
  // Open the streams the child is to have and keep the parent's sides: the child's side of a
  // terminal; or the reading end of its input pipe (-1 without one), its output going to memory.
  int OpenTerminal(TerminalSize size);
  int OpenStreams(ChildInput input);
  // Waits for the end until `deadline`; true when it came.
  bool AwaitEnd(Clock::time_point deadline);
  void Collect();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int out_ = -1, err_ = -1;
  int in_ = -1;        // the writing end of the child's standard input, with ChildInput::kPipe
  int terminal_ = -1;  // the terminal's other side, with ChildInput::kPty
  bool collected_ = false;
  Clock::time_point started_;
  Outcome outcome_;
};

// The path of a program found along PATH, as a shell finds it; empty when there is none.
std::string ProgramOnPath(const std::string& name);

// Runs a program to its end, at most `limit`, with this process's environment changed by
// `settings`.
Outcome RunProgram(const std::vector<std::string>& argv, const Settings& settings = {},
                   std::chrono::milliseconds limit = std::chrono::seconds(60),
                   HostSettings hostSettings = HostSettings::kInherit);

// A line of the program (its words, space-separated) and how it ended, for failure messages.
std::string Describe(const std::vector<std::string>& argv, const Outcome& outcome);

// A text split into its lines, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace testing_support
