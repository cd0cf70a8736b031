// The trial load of a module file in a process of its own. A shared object runs code of its own
// while it is loaded (its constructors); one whose code crashes, ends the process or never
// returns must cost only the trial process, never the program that asked for the module.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "arvos/trial_verdicts.h"

namespace arvos {

// Trials that run at once; more wait for one of them to end.
inline constexpr unsigned kParallelTrials = 4;

class TrialServer;

class ModuleProbe {
 public:
  // Verdicts are kept in `verdictFile` across runs (none: for the process only).
  explicit ModuleProbe(std::string verdictFile);
  ~ModuleProbe();

  // Starts the trial server, unless it runs: a host does this as soon as it loads anything, so
  // that the server is ready by the time a module is tried. The caller does not wait for the
  // server's program to start.
  void Prepare();
  // True when the module whose bytes are open at `module` loads in a trial process within the
  // time limit; the trial acts on that descriptor, never on a path. The verdict is kept for the
  // file's `identity`, and a file tried before with the same identity is not tried again; without
  // an identity (the file changed while it was read) it is tried and nothing is kept. Up to
  // kParallelTrials trials run at once, from any threads. Without a trial program the module is
  // taken as loadable (with one note).
  bool Loads(int module, const std::optional<ModuleIdentity>& identity);

  // The process is ending: the trial server, started or on its way, ends and is waited for.
  // Trials still under way on other threads then fail or run in a program of their own.
  void EndServer();

 private:
  std::optional<bool> Try(int module);

  TrialVerdicts verdicts_;
  std::mutex mutex_;
  std::condition_variable slotFreed_;
  unsigned running_ = 0;  // trials under way, under mutex_
  // The server, once `starting_` has handed it over; both under mutex_.
  std::future<std::unique_ptr<TrialServer>> starting_;
  std::unique_ptr<TrialServer> server_;
  bool serverStarted_ = false;
};

}  // namespace arvos
