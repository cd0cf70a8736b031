// The one mechanism every operation of the installer passes through: apply a matching
// ARVOS_FAULTS rule, call the host, append one ARVOS_TRACE line. Cheap when both are off.
//
// Trace line: THREAD <TAB> Operation <TAB> arg1 <TAB> ... <TAB> =result
// Fault rule: Operation[:TEXT]=RESULT, rules joined by ";"; the first whose TEXT occurs in an
// argument or in the thread name wins, and the operation returns RESULT without running.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace boundary {

// One argument as the trace shows it: a text (escaped), absent ("-"), or a number.
class TraceArg {
 public:
  TraceArg(const char* text) : kind_(text ? Kind::kText : Kind::kAbsent), text_(text ? text : "") {}
  TraceArg(std::string_view text) : kind_(Kind::kText), text_(text) {}
  template <typename N, typename = std::enable_if_t<std::is_integral_v<N>>>
  TraceArg(N number) : kind_(Kind::kNumber), number_(static_cast<std::int64_t>(number)) {}
  static TraceArg Hex(std::uint64_t number);
  static TraceArg Absent() { return TraceArg(static_cast<const char*>(nullptr)); }

  // The argument's plain text, for fault matching: the text itself, or the decimal number.
  std::string Plain() const;
  // The argument as written to the trace.
  std::string Traced() const;

 private:
  enum class Kind { kText, kAbsent, kNumber, kHex };
  Kind kind_;
  std::string_view text_;
  std::int64_t number_ = 0;
};

// Escapes a text for the trace: \\ \t \r \n, other control bytes \xHH.
std::string EscapeTrace(std::string_view text);
// Undoes EscapeTrace, for programs that read a trace back; a stray backslash stands for itself.
std::string UnescapeTrace(std::string_view field);

// True when a trace file or fault rules are set: only then are arguments looked at.
bool BoundaryActive();

// The result of the first fault rule that matches the call, if any.
std::optional<std::uint64_t> MatchFault(const char* operation, std::initializer_list<TraceArg> args);

// Appends one line for the call to the trace file, when there is one.
void TraceCall(const char* operation, std::initializer_list<TraceArg> args, const std::string& result);

// The host's remarks (arvos::Note) become trace lines of their own from now on: "Note", the
// text, no result. For the program's start.
void TraceHostNotes();

// How a result is written to the trace: decimal unless an operation names its results.
template <typename Result>
std::string ResultText(Result result) {
  return std::to_string(static_cast<std::int64_t>(result));
}

// Calls under way with the trace or faults on; the process waits for them before it ends, so
// that a call's line is never lost (see WaitForCallsInFlight).
class CallInFlight {
 public:
  CallInFlight();
  ~CallInFlight();
  CallInFlight(const CallInFlight&) = delete;
  CallInFlight& operator=(const CallInFlight&) = delete;
};

// Waits, at most `milliseconds`, until no traced call is under way on another thread.
void WaitForCallsInFlight(unsigned milliseconds);

// Runs one operation through the boundary. `call` performs it and returns its result; a
// matching fault rule returns the rule's number instead (0 = false / no handle).
template <typename Result, typename Call, typename Text = std::string (*)(Result)>
Result Perform(const char* operation, std::initializer_list<TraceArg> args, Call&& call,
               Text text = &ResultText<Result>) {
  if (!BoundaryActive()) return call();
  CallInFlight inFlight;
  Result result;
  if (auto fault = MatchFault(operation, args)) {
    if constexpr (std::is_same_v<Result, bool>) result = *fault != 0;
    else result = static_cast<Result>(*fault);
  } else {
    result = call();
  }
  TraceCall(operation, args, text(result));
  return result;
}

}  // namespace boundary
