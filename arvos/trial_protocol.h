// What passes between a host and its trial program, and what a trial can answer. The trial
// program (`arvos-probe`) tries one module, named by its argument, and answers by its exit
// status; in its serving mode it tries one module a request on the connection that is its standard
// input and output, and answers each with a TrialOutcome.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace arvos {

// A trial's outcome, as the trial program's exit status and as the server's answer: the module
// loaded, the loader refused it, or the trial failed (its process crashed, ended otherwise, or
// had not ended by the time limit). A failed trial means the module cannot be loaded.
using TrialOutcome = std::int32_t;
inline constexpr TrialOutcome kProbeLoaded = 73;
inline constexpr TrialOutcome kProbeRefused = 74;
inline constexpr TrialOutcome kTrialFailed = -1;

// The trial program's file name, next to the program that uses the host.
inline constexpr const char* kProbeProgramName = "arvos-probe";
// The serving mode's first argument; the host's process number is the second, and the server
// ends when the connection closes or that process ends.
inline constexpr const char* kProbeServeArgument = "--serve";
// Real time, not scaled: a module's start-up code does not run faster under ARVOS_TIMESCALE=0.
inline constexpr auto kTrialTimeLimit = std::chrono::seconds(3);

// Asks the server at the other end of `connection` to try the module open at `module`: one byte
// of data carrying the descriptor. False when it could not be sent.
bool SendModule(int connection, int module);
// The server's side: the descriptor of the next module to try, received as the reader's own
// (closed on exec); -1 at the connection's end, on an error, or for a request without one.
int ReceiveModule(int connection);

// The server's answer to one request; false when it could not be sent whole.
bool SendOutcome(int connection, TrialOutcome outcome);
// The host's side: the answer, read by `deadline`; nullopt when the connection ended, failed or
// stayed silent until then.
std::optional<TrialOutcome> ReceiveOutcome(int connection, std::chrono::steady_clock::time_point deadline);

}  // namespace arvos
