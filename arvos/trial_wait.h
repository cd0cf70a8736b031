// The wait for a trial's process, under the trial time limit, and its end: the one way a trial
// is watched, by the host for a trial program and by the trial program for the module's process.
#pragma once

#include <sys/types.h>

#include "arvos/trial_protocol.h"

namespace arvos {

// How much of a trial is ended once it is over: its process group (the process leads a group of
// its own), or the process alone, and only when it has not ended by itself.
enum class TrialEnd { kGroup, kProcess };

// A descriptor that becomes readable when the process `pid` ends; -1 where the kernel offers none.
int OpenProcessDescriptor(pid_t pid);

// Waits for the trial process `pid`, a child of the caller, until it ends or kTrialTimeLimit has
// passed; then ends what `end` names of it and reaps it. Its exit status when it ended by itself
// with kProbeLoaded or kProbeRefused, else kTrialFailed.
TrialOutcome AwaitTrial(pid_t pid, TrialEnd end);

}  // namespace arvos
