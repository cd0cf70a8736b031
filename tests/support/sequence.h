// Expected sequences as data, compared with what a program did: trace rows with steps, and
// transcript lines with line patterns, in one pattern language. A field of a step (its
// operation, each argument, its result, its thread) and a whole transcript line match when the
// pattern is
//   "*"          anything;
//   "$name"      the text bound to that name in this comparison, binding it at its first use;
//   "a{...}b"    any text in place of each "{...}" (so "Ovani - {...}" is a beginning);
//   otherwise    exactly the same text.
// A last argument "..." stands for any further arguments, none included.
//
// Two comparisons: one for one (the first difference is named, with the rows before it), and in
// order with other rows allowed between (a missing row is told apart from a misplaced one). Both
// are assertion results, so the failure carries the file and line of the check.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/trace.h"

namespace testing_support {

// One expected trace row.
struct Step {
  std::string op;
  std::vector<std::string> args;
  std::string result = "*";
  std::string thread = "*";
};
using Steps = std::vector<Step>;
using Lines = std::vector<std::string>;

// The names bound by "$name" fields during one comparison.
using Bindings = std::map<std::string, std::string>;

bool FieldMatches(const std::string& pattern, const std::string& text, Bindings* bound);
bool StepMatches(const Step& step, const TraceRow& row, Bindings* bound);
bool LineMatches(const std::string& pattern, const std::string& line);

std::string Shown(const Step& step);

// The rows equal the steps one for one.
::testing::AssertionResult SameSteps(const TraceRows& rows, const Steps& steps);
// The steps are found in the rows in their order, other rows between them.
::testing::AssertionResult StepsInOrder(const TraceRows& rows, const Steps& steps);
::testing::AssertionResult SameLines(const Lines& lines, const Lines& patterns);
::testing::AssertionResult LinesInOrder(const Lines& lines, const Lines& patterns);

// The index of the first row at or after `from` that the step matches.
std::optional<std::size_t> FindStep(const TraceRows& rows, const Step& step, std::size_t from = 0);
std::size_t CountSteps(const TraceRows& rows, const Step& step);
// The rows that the step does not match (such as the pointer queries that the display makes
// every few milliseconds while the installer is busy).
TraceRows Without(const TraceRows& rows, const Step& step);
std::optional<std::size_t> FindLine(const Lines& lines, const std::string& pattern, std::size_t from = 0);

// The items from `from` up to (not including) `to`, both clipped to the list.
template <typename Item>
std::vector<Item> Part(const std::vector<Item>& items, std::size_t from, std::size_t to = SIZE_MAX) {
  to = std::min(to, items.size());
  from = std::min(from, to);
  return std::vector<Item>(items.begin() + static_cast<std::ptrdiff_t>(from),
                           items.begin() + static_cast<std::ptrdiff_t>(to));
}

// Replaces every "{NAME}" of the steps' fields by its value.
Steps Fill(Steps steps, const std::map<std::string, std::string>& values);
inline void Append(Steps* steps, const Steps& more) { steps->insert(steps->end(), more.begin(), more.end()); }

// A replay made the same operations as the run it replays, on the program's main thread and its
// worker's: `select` picks from a trace what must match, and how it is normalised.
using OperationSelect = std::function<TraceRows(const TraceRows& trace, std::string_view thread)>;
void ExpectSameOperations(const TraceRows& run, const TraceRows& replay, const OperationSelect& select);

}  // namespace testing_support
