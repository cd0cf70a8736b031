// The loader: a module loaded in a child of the trial program, watched under the time limit. The
// trial program, not its caller, is the parent of the module's code, so a module that turns on
// its parent hits a trial program and never the host. Both the one-trial mode and the serving
// mode try their modules through it.
#pragma once

#include "arvos/trial_protocol.h"

// Loads the module at `path` in a child of this process under the trial time limit: the child's
// status (kProbeLoaded, kProbeRefused), or kTrialFailed for a crash, another end or no end in
// time. With `ownGroup` the child and whatever it starts form a process group of their own, which
// is killed when the trial ends; without, they stay in this process's group, for its caller to end.
arvos::TrialOutcome TryInChild(const char* path, bool ownGroup);
