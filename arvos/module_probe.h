// The trial load of a module file in a process of its own. A shared object runs code of its own
// while it is loaded (its constructors); one whose code crashes, ends the process or never
// returns must cost only the trial process, never the program that asked for the module.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace arvos {

// The trial program's exit statuses; anything else (a signal, another status, no end within the
// time limit) means the module cannot be loaded.
inline constexpr int kProbeLoaded = 73;
inline constexpr int kProbeRefused = 74;
// The trial program's file name, next to the program that uses the host.
inline constexpr const char* kProbeProgramName = "arvos-probe";
// Real time, not scaled: a module's start-up code does not run faster under ARVOS_TIMESCALE=0.
inline constexpr auto kTrialTimeLimit = std::chrono::seconds(3);

// The trial program's serving mode (its only argument): on the connection that is its standard
// input and output it reads module paths, each ended by a zero byte, and answers each with the
// trial's outcome as a host-order int32: kProbeLoaded, kProbeRefused, or -1 for a trial process
// that crashed, ended otherwise or was killed at the time limit.
inline constexpr const char* kProbeServeArgument = "--serve";
using TrialOutcome = std::int32_t;
inline constexpr TrialOutcome kTrialFailed = -1;

class TrialServer;

class ModuleProbe {
 public:
  ModuleProbe();
  ~ModuleProbe();

  // Starts the trial server, unless it runs: a host does this as soon as it loads anything, so
  // that the server is ready by the time a module is tried. The caller does not wait for the
  // server's program to start.
  void Prepare();
  // True when the module file (opened and described by `st`) loads in a trial process within
  // the time limit. A file tried before with the same identity, size and modification time is
  // not tried again. Without a trial program the module is taken as loadable (with one note).
  bool Loads(const std::string& linuxPath, const struct stat& st);

 private:
  using Key = std::tuple<dev_t, ino_t, off_t, long, long>;

  std::mutex mutex_;
  std::map<Key, bool> results_;
  // The server, once `starting_` has handed it over; both under mutex_.
  std::future<std::unique_ptr<TrialServer>> starting_;
  std::unique_ptr<TrialServer> server_;
  bool serverStarted_ = false;
};

}  // namespace arvos
