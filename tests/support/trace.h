// The boundary's trace read back: each line as its thread, operation, arguments and result, the
// texts unescaped with the host's own UnescapeTrace, so that a test compares the texts the
// program had. Nothing here depends on the test framework: the benchmarks read traces too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct TraceRow {
  std::string thread;
  std::string op;
  std::vector<std::string> args;
  std::string result;
};
using TraceRows = std::vector<TraceRow>;

// One line "THREAD<TAB>Op<TAB>arg...<TAB>=result"; nothing for a line not of that form (a line
// cut short by a process that was killed while writing it).
std::optional<TraceRow> ParseTraceLine(std::string_view line);
TraceRows ParseTrace(std::string_view text);
// The rows of a trace file; none when there is no file.
TraceRows ReadTrace(const std::string& path);

// The rows of one thread ("main", "worker"); every row when `thread` is empty.
TraceRows RowsOf(const TraceRows& rows, std::string_view thread);
// The rows of one operation.
TraceRows OfOp(const TraceRows& rows, std::string_view op);
// The rows without those of the operations named.
TraceRows WithoutOps(const TraceRows& rows, const std::vector<std::string_view>& ops);

// A row as a failure message shows it: "Op | arg | ... =result", control characters visible.
std::string Shown(const TraceRow& row);
// A text with its control characters as escapes: \r \n and \xHH.
std::string Shown(std::string_view text);

}  // namespace testing_support
