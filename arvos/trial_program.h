// The trial program as a host finds and runs it for one trial, when no trial server answers.
#pragma once

#include <optional>
#include <string>

namespace arvos {

// The trial program beside the running program (links followed), looked for once; empty when it
// is not there. No other place is searched: a program found elsewhere could be anyone's.
const std::string& TrialProgram();

// Runs the trial program on the module open at `module`, in a process group of its own, under
// the time limit: true when the module loaded, false when it did not or the trial failed;
// nullopt when the trial program could not be started.
std::optional<bool> TryInTrialProgram(const std::string& program, int module);

}  // namespace arvos
