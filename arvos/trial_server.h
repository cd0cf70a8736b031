// The trial program kept running as a server for the modules a host tries. Starting a program
// and loading the C++ run-time for every trial is most of a trial's cost; the server pays it
// once, early, while the host does other work, and forks one process a trial from then on.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "arvos/trial_protocol.h"

namespace arvos {

class TrialServer {
 public:
  // Starts `program` in its serving mode; a server that cannot be started is left unusable and
  // every Try answers nullopt.
  explicit TrialServer(const std::string& program);
  // Lets the server go: it ends when its connection closes.
  ~TrialServer();
  TrialServer(const TrialServer&) = delete;
  TrialServer& operator=(const TrialServer&) = delete;

  // Tries the module open at `module` in a process the server forks, under the server's own
  // time limit: the trial's outcome (kProbeLoaded, kProbeRefused, or kTrialFailed for a crash, another
  // end or no end in time). nullopt while the server serves another trial, and when it is gone or
  // does not answer (it is then let go).
  std::optional<TrialOutcome> Try(int module);

  // The host's process is ending: the server ends now, with any trial it runs, and is waited
  // for, so that nothing of the host outlives it. Any thread, also while another waits in Try.
  void End();

 private:
  void LetGo();

  std::mutex mutex_;  // one trial at a time on the connection; others run elsewhere meanwhile
  // Whoever takes the number first ends the server and waits for it, so it is waited for once.
  std::atomic<pid_t> pid_ = -1;
  int connection_ = -1;
};

}  // namespace arvos
