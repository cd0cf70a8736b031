/*
 * Keeps the state behind Perform and does its fault matching and tracing. BoundaryActive,
 * MatchFault and TraceCall each take gMutex and fetch the state through Current(), which rebuilds
 * it when the settings' generation has changed. Perform asks them in that order, so a reload may
 * fall between two steps of one call. The counters of calls in flight stand apart from that state
 * and need no lock.
 */
#include "boundary/boundary.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <thread>
#include <mutex>
#include <vector>

#include "arvos/report.h"
#include "arvos/settings.h"
#include "arvos/system.h"
#include "boundary/run_report.h"

namespace boundary {
namespace {

// `used` lives inside the rule, so a rebuild of the state parses the rules afresh and starts the
// counts again at 0.
struct FaultRule {
  std::string operation;
  // Without a text the rule matches every call of its operation.
  std::optional<std::string> text;
  std::uint64_t result = 0;
  std::optional<std::uint64_t> times;  // answers only its first `times` matching calls
  std::uint64_t used = 0;
};

// Accepts only a text that is a decimal number from end to end: empty text, a sign, "12x" or a
// value beyond 64 bits all give nothing.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  std::uint64_t number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The parsed settings of the boundary, rebuilt when the host's settings are reloaded.
struct State {
  unsigned generation = 0;
  int traceFd = -1;
  std::vector<FaultRule> rules;
  bool traceWriteFailed = false;  // noted once: a full disk would otherwise note every call
  bool reporting = false;         // ARVOS_REPORT watches the calls
};

std::mutex gMutex;
State gState;
std::atomic<int> gCallsInFlight{0};
// This thread's share of gCallsInFlight, which lets a waiting thread leave its own calls out.
thread_local int tCallsInFlight = 0;

// Splits at the last '=' and the first ':', so TEXT may hold both characters.
// "FileCopy:X:\a=b=5*2" gives operation "FileCopy", text "X:\a=b", result 5 and times 2. A ';'
// cannot be part of TEXT, because ParseRules has already cut there.
std::optional<FaultRule> ParseRule(std::string_view rule) {
  auto eq = rule.rfind('=');
  if (eq == std::string_view::npos || eq == 0) return std::nullopt;
  FaultRule parsed;
  std::string_view head = rule.substr(0, eq), value = rule.substr(eq + 1);
  auto star = value.find('*');
  auto result = ParseNumber(value.substr(0, star));
  if (!result) return std::nullopt;
  parsed.result = *result;
  if (star != std::string_view::npos) {
    parsed.times = ParseNumber(value.substr(star + 1));
    if (!parsed.times) return std::nullopt;
  }
  auto colon = head.find(':');
  parsed.operation = std::string(head.substr(0, colon));
  if (colon != std::string_view::npos) parsed.text = std::string(head.substr(colon + 1));
  if (parsed.operation.empty()) return std::nullopt;
  return parsed;
}

std::vector<FaultRule> ParseRules(std::string_view text) {
  std::vector<FaultRule> rules;
  while (!text.empty()) {
    auto semi = text.find(';');
    std::string_view rule = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    // Doubled or trailing semicolons are harmless: "A=1;;B=0;" gives two rules.
    if (rule.empty()) continue;
    if (auto parsed = ParseRule(rule)) rules.push_back(std::move(*parsed));
    else
      arvos::ReportError("ARVOS_FAULTS: '" + arvos::PrintableBytes(rule) +
                         "' is not Operation[:TEXT]=RESULT[*TIMES]; ignored");
  }
  return rules;
}

// The boundary's state for the current settings; the caller holds gMutex.
State& Current() {
  const arvos::Settings& settings = arvos::HostSettings();
  if (gState.generation == settings.generation) return gState;
  // The descriptor has to be closed before the assignment below overwrites the only record of it.
  if (gState.traceFd >= 0) ::close(gState.traceFd);
  // The new generation is stored even if the open below fails, so a bad path is reported once per
  // reload and not at each call.
  gState = State{settings.generation, -1, ParseRules(settings.faults)};
  gState.reporting = Reporting();
  if (!settings.tracePath.empty()) {
    gState.traceFd = ::open(settings.tracePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (gState.traceFd < 0) arvos::ReportError("ARVOS_TRACE: cannot open " + arvos::PrintableBytes(settings.tracePath));
  }
  return gState;
}

// The host's remarks become trace lines of their own: "Note", the text, no result.
void TraceNote(std::string_view text) { TraceCall("Note", {text}, "-"); }

}  // namespace

void TraceHostNotes() { arvos::SetNoteSink(&TraceNote); }

CallInFlight::CallInFlight() {
  ++gCallsInFlight;
  ++tCallsInFlight;
}

CallInFlight::~CallInFlight() {
  --tCallsInFlight;
  --gCallsInFlight;
}

// Polls each millisecond and gives up at the deadline, even with calls still running. With three
// calls counted, one of them this thread's, it waits for the other two.
void WaitForCallsInFlight(unsigned milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The calling thread's own calls (the entry that is returning) are not waited for.
  while (gCallsInFlight > tCallsInFlight && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The number is kept as signed. Traced() casts it back, so the trace shows every bit, but Plain()
// gives decimal: a fault rule's TEXT must say 16 for a handle traced as 0x10.
TraceArg TraceArg::Hex(std::uint64_t number) {
  TraceArg arg(static_cast<std::int64_t>(number));
  arg.kind_ = Kind::kHex;
  return arg;
}

std::string TraceArg::Plain() const {
  switch (kind_) {
    case Kind::kText: return std::string(text_);
    // Empty, unlike the "-" in the trace, so a rule with TEXT "-" does not match an absent
    // argument.
    case Kind::kAbsent: return {};
    case Kind::kNumber:
    case Kind::kHex: return std::to_string(number_);
  }
  return {};
}

std::string TraceArg::Traced() const {
  // The longest result is "0x", 16 digits and the terminating zero: 19 bytes.
  char hex[24];
  switch (kind_) {
    case Kind::kText: return EscapeTrace(text_);
    case Kind::kAbsent: return "-";
    case Kind::kNumber: return std::to_string(number_);
    case Kind::kHex:
      std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(number_));
      return hex;
  }
  return {};
}

std::string EscapeTrace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Read as unsigned so that bytes from 0x80 up pass through unchanged; as negative chars they
  // would count as control bytes.
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string UnescapeTrace(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    char c = field[++i];
    unsigned byte = 0;
    if (c == 't') out += '\t';
    else if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 'x' && i + 2 < field.size() &&
             std::from_chars(field.data() + i + 1, field.data() + i + 3, byte, 16).ptr == field.data() + i + 3) {
      // Reached only when both characters after the 'x' were hex digits: "\x1B" becomes one byte,
      // and the index moves past the digits.
      out += static_cast<char>(byte);
      i += 2;
    } else {
      // The doubled backslash written by EscapeTrace also ends here and leaves a single one.
      out += c;
    }
  }
  return out;
}

bool BoundaryActive() {
  std::lock_guard lock(gMutex);
  State& state = Current();
  // Reporting counts too, since the run report learns of calls only through TraceCall.
  return state.traceFd >= 0 || !state.rules.empty() || state.reporting;
}

namespace {

bool RuleMatches(const FaultRule& rule, const char* operation, std::initializer_list<TraceArg> args) {
  if (rule.operation != operation) return false;
  if (!rule.text) return true;
  if (arvos::CurrentThreadName().find(*rule.text) != std::string::npos) return true;
  for (const TraceArg& arg : args)
    if (arg.Plain().find(*rule.text) != std::string::npos) return true;
  return false;
}

}  // namespace

std::optional<std::uint64_t> MatchFault(const char* operation, std::initializer_list<TraceArg> args) {
  // Held over both the match and the count, so two threads cannot both take a rule's last answer.
  std::lock_guard lock(gMutex);
  // A rule that has answered its number of calls lets later rules, and the operation, have them.
  for (FaultRule& rule : Current().rules) {
    if (!RuleMatches(rule, operation, args) || (rule.times && rule.used >= *rule.times)) continue;
    ++rule.used;
    return rule.result;
  }
  return std::nullopt;
}

void TraceCall(const char* operation, std::initializer_list<TraceArg> args, const std::string& result) {
  std::lock_guard lock(gMutex);
  // Comes before the descriptor check, because a report may be wanted without a trace. WatchCall
  // runs with gMutex held and then takes its own mutex; nothing it reaches may come back into
  // Perform or TraceCall on this thread, as gMutex is not recursive.
  if (Current().reporting) WatchCall(operation, args, result);
  int fd = Current().traceFd;
  if (fd < 0) return;
  std::string line = arvos::CurrentThreadName();
  line += '\t';
  line += operation;
  for (const TraceArg& arg : args) {
    line += '\t';
    line += arg.Traced();
  }
  line += "\t=";
  line += result;
  line += '\n';
  // One write to a file opened for appending: lines of threads and processes never mix.
  auto written = ::write(fd, line.data(), line.size());
  // A short write counts as a failure just like -1. The flag is cleared when the state is rebuilt,
  // so a new trace file can report again.
  if (written != static_cast<ssize_t>(line.size()) && !gState.traceWriteFailed) {
    gState.traceWriteFailed = true;
    arvos::ReportError("ARVOS_TRACE: cannot write to " + arvos::PrintableBytes(arvos::HostSettings().tracePath) +
                       "; the trace misses lines");
  }
}

}  // namespace boundary
