/*
 * Matches trace rows and transcript lines against patterns and reports the first mismatch as a
 * readable assertion failure. The public comparisons hand their lists and a matcher to a shared
 * template: SameSequence walks both lists in step, InOrder searches forward for each pattern in
 * turn. Both carry one Bindings map through the whole comparison, so a name bound by an early row
 * constrains later ones. Searches, counts and filters start from empty bindings, so there a name
 * ties together the fields of a single row.
 */
#include "tests/support/sequence.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace testing_support {
namespace {

constexpr std::string_view kAnyText = "{...}";

// `text` against a pattern whose "{...}" stand for any text: the pieces between them in order,
// the first at the start and the last at the end.
bool GlobMatches(std::string_view pattern, std::string_view text) {
  // Splits at the first "{...}" and tries the remaining pattern at each later position, shortest
  // gap first. For "a{...}b" against "axxb" the head "a" fits, then "b" is tried on "xxb", "xb"
  // and "b", where it matches.
  std::size_t any = pattern.find(kAnyText);
  if (any == std::string_view::npos) return pattern == text;
  std::string_view head = pattern.substr(0, any);
  if (!text.starts_with(head)) return false;
  std::string_view rest = pattern.substr(any + kAnyText.size());
  // The range includes text.size(), so a gap may be empty: "a{...}" accepts "a" by comparing an
  // empty rest with an empty tail.
  for (std::size_t at = head.size(); at <= text.size(); ++at)
    if (GlobMatches(rest, text.substr(at))) return true;
  return false;
}

template <typename Item, typename Pattern>
using Matcher = std::function<bool(const Pattern&, const Item&, Bindings*)>;

template <typename Item, typename Pattern>
::testing::AssertionResult SameSequence(const std::vector<Item>& actual, const std::vector<Pattern>& expected,
                                        const Matcher<Item, Pattern>& match) {
  Bindings bound;
  // Running to the longer length makes a missing or surplus item a difference too: with two rows
  // and three expected steps, i = 2 fails as step 3 of 3.
  for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    if (i < actual.size() && i < expected.size() && match(expected[i], actual[i], &bound)) continue;
    std::string before;
    // Shows up to three rows before the difference; the test on i keeps the unsigned subtraction
    // from wrapping. At i = 5 these are rows 2, 3 and 4, counted from zero.
    for (std::size_t k = i >= 3 ? i - 3 : 0; k < i; ++k) before += "\n    " + Shown(actual[k]);
    return ::testing::AssertionFailure()
           << "first difference at step " << i + 1 << " of " << expected.size()
           << "\n  expected: " << (i < expected.size() ? Shown(expected[i]) : "(no more)")
           << "\n  actual:   " << (i < actual.size() ? Shown(actual[i]) : "(no more)")
           << "\n  after:" << (before.empty() ? " (the start)" : before);
  }
  return ::testing::AssertionSuccess();
}

template <typename Item, typename Pattern>
std::optional<std::size_t> FindFrom(const std::vector<Item>& actual, const Pattern& pattern, std::size_t from,
                                    const Matcher<Item, Pattern>& match, Bindings* bound) {
  for (std::size_t i = from; i < actual.size(); ++i) {
    // Each candidate is tried on a copy, since a row can bind a name in one field and then fail on
    // another. Such leftovers would tie later rows to text from a row that did not match.
    Bindings tried = *bound;
    if (match(pattern, actual[i], &tried)) {
      *bound = tried;
      return i;
    }
  }
  return std::nullopt;
}

template <typename Item, typename Pattern>
::testing::AssertionResult InOrder(const std::vector<Item>& actual, const std::vector<Pattern>& expected,
                                   const Matcher<Item, Pattern>& match) {
  Bindings bound;
  std::size_t from = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (auto at = FindFrom(actual, expected[k], from, match, &bound)) {
      from = *at + 1;
      continue;
    }
    // Searches again from the start, under the names bound so far, to word the failure: a hit now
    // lies before from, so the step is misplaced rather than absent.
    Bindings unbound = bound;
    auto anywhere = FindFrom(actual, expected[k], 0, match, &unbound);
    if (!anywhere)
      return ::testing::AssertionFailure() << "expected step " << k + 1 << " of " << expected.size()
                                           << " is not there at all: " << Shown(expected[k]);
    return ::testing::AssertionFailure() << "expected step " << k + 1 << " comes too early (at " << *anywhere + 1
                                         << ", before " << from << " where step " << k << " matched): "
                                         << Shown(expected[k]);
  }
  return ::testing::AssertionSuccess();
}

const Matcher<TraceRow, Step> kStepMatcher = StepMatches;
const Matcher<std::string, std::string> kLineMatcher = [](const std::string& pattern, const std::string& line,
                                                          Bindings* bound) {
  return FieldMatches(pattern, line, bound);
};

}  // namespace

bool FieldMatches(const std::string& pattern, const std::string& text, Bindings* bound) {
  if (pattern == "*") return true;
  // A lone "$" is ordinary text. emplace leaves an existing entry alone, so the first use binds
  // the name and later uses must equal that text.
  if (pattern.size() > 1 && pattern[0] == '$') {
    auto [it, added] = bound->emplace(pattern, text);
    return added || it->second == text;
  }
  return GlobMatches(pattern, text);
}

bool StepMatches(const Step& step, const TraceRow& row, Bindings* bound) {
  // With arguments {"a", "..."} fixed is 1, and the row needs at least one argument. Without the
  // dots the counts must be equal. Either way row.args can be indexed up to fixed below.
  bool rest = !step.args.empty() && step.args.back() == "...";
  std::size_t fixed = step.args.size() - (rest ? 1 : 0);
  if (rest ? row.args.size() < fixed : row.args.size() != fixed) return false;
  if (!FieldMatches(step.op, row.op, bound) || !FieldMatches(step.thread, row.thread, bound)) return false;
  for (std::size_t i = 0; i < fixed; ++i)
    if (!FieldMatches(step.args[i], row.args[i], bound)) return false;
  return FieldMatches(step.result, row.result, bound);
}

bool LineMatches(const std::string& pattern, const std::string& line) {
  Bindings bound;
  return FieldMatches(pattern, line, &bound);
}

std::string Shown(const Step& step) {
  std::string out = step.thread == "*" ? "" : step.thread + ": ";
  out += step.op;
  for (const std::string& arg : step.args) out += " | " + Shown(arg);
  return out + " =" + Shown(step.result);
}

::testing::AssertionResult SameSteps(const TraceRows& rows, const Steps& steps) {
  return SameSequence(rows, steps, kStepMatcher);
}
::testing::AssertionResult StepsInOrder(const TraceRows& rows, const Steps& steps) {
  return InOrder(rows, steps, kStepMatcher);
}
::testing::AssertionResult SameLines(const Lines& lines, const Lines& patterns) {
  return SameSequence(lines, patterns, kLineMatcher);
}
::testing::AssertionResult LinesInOrder(const Lines& lines, const Lines& patterns) {
  return InOrder(lines, patterns, kLineMatcher);
}

std::optional<std::size_t> FindStep(const TraceRows& rows, const Step& step, std::size_t from) {
  Bindings bound;
  return FindFrom(rows, step, from, kStepMatcher, &bound);
}

std::size_t CountSteps(const TraceRows& rows, const Step& step) {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const TraceRow& row) {
    Bindings bound;
    return StepMatches(step, row, &bound);
  }));
}

TraceRows Without(const TraceRows& rows, const Step& step) {
  TraceRows out;
  for (const TraceRow& row : rows) {
    Bindings bound;
    if (!StepMatches(step, row, &bound)) out.push_back(row);
  }
  return out;
}

std::optional<std::size_t> FindLine(const Lines& lines, const std::string& pattern, std::size_t from) {
  Bindings bound;
  return FindFrom(lines, pattern, from, kLineMatcher, &bound);
}

Steps Fill(Steps steps, const std::map<std::string, std::string>& values) {
  auto fill = [&](std::string& field) {
    // After a replacement the search resumes behind the inserted value, so a value that contains
    // its own name is not expanded again. The op and thread fields stay as they are.
    for (const auto& [name, value] : values)
      for (std::size_t at = 0; (at = field.find(name, at)) != std::string::npos; at += value.size())
        field.replace(at, name.size(), value);
  };
  for (Step& step : steps) {
    for (std::string& arg : step.args) fill(arg);
    fill(step.result);
  }
  return steps;
}

void ExpectSameOperations(const TraceRows& run, const TraceRows& replay, const OperationSelect& select) {
  // Two empty selections would compare equal, so a recorded run without worker rows is refused
  // first.
  ASSERT_FALSE(select(run, "worker").empty()) << "the recorded run installed nothing";
  for (const char* thread : {"main", "worker"}) {
    SCOPED_TRACE(thread);
    Steps want;
    for (const TraceRow& r : select(run, thread)) want.push_back({r.op, r.args, r.result});
    EXPECT_TRUE(SameSteps(select(replay, thread), want));
  }
}

}  // namespace testing_support
