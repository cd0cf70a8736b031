// The test kit itself: a fault in the pattern language or the launcher would let a suite pass
// that should fail (a pattern matching too much, a hang read as an end) or fail for nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sequence.h"
#include "tests/support/trace.h"

namespace {

using namespace testing_support;

// `{...}` takes a run of characters that may be empty, and the fixed pieces around it must cover
// the whole field, in order and in the same case. "Ovani - {...}" refuses "Ovani -" because the
// space after the dash belongs to the fixed piece, and "a{...}b{...}c" refuses "a-c-b" because
// nothing may follow the final c.
TEST(KitPatterns, FieldsMatchAsTheLanguageSays) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"*", "", true},
      {"*", "anything", true},
      {"Ovani", "Ovani", true},
      {"Ovani", "ovani", false},
      {"Ovani", "Ovani!", false},
      {"Ovani - {...}", "Ovani - Installation (Dec)", true},
      {"Ovani - {...}", "Ovani -", false},
      {"{...}(Dec)", "Ovani - Installation (Dec)", true},
      {"a{...}b{...}c", "a-b-b-c", true},
      {"a{...}b{...}c", "a-c-b", false},
      {"{...}", "", true},
      // A star inside a text is the display's mark of a default button, not a wildcard.
      {"[OK*]", "[OK*]", true},
      {"[OK*]", "[OK]", false},
      {"Ovani*", "Ovani - Installation", false},
  };
  for (const Case& c : cases) {
    // Each case fails on the same source line, so the trace is what tells which pair went wrong.
    SCOPED_TRACE(std::string(c.pattern) + " against " + c.text);
    Bindings bound;
    EXPECT_EQ(FieldMatches(c.pattern, c.text, &bound), c.matches);
  }
}

TEST(KitPatterns, BoundNamesHoldForTheWholeComparison) {
  // The query returns 65540 while the destroy is given 65541. The first step binds `$alarm` to the
  // result, so the second step must find 65540 among its arguments and does not.
  const TraceRows rows = {{"worker", "ShellQueryObject", {"<OVANI_ALARM>"}, "65540"},
                          {"worker", "ShellDestroyObject", {"65541"}, "1"}};
  const Steps steps = {{"ShellQueryObject", {"<OVANI_ALARM>"}, "$alarm"}, {"ShellDestroyObject", {"$alarm"}}};
  EXPECT_FALSE(SameSteps(rows, steps)) << "another handle than the one bound";
  TraceRows same = rows;
  same[1].args[0] = "65540";
  EXPECT_TRUE(SameSteps(same, steps));
  // A name bound by a row that then failed on a later field is not kept.
  const TraceRows tried = {{"main", "ShellQueryObject", {"1", "other"}, "1"},
                           {"main", "ShellQueryObject", {"2", "<OVANI_ALARM>"}, "1"},
                           {"main", "ShellDestroyObject", {"2"}, "1"}};
  // The first row offers 1 for `$h` and then fails on "other". Were that 1 kept, the second row's
  // 2 would be refused and no later row could satisfy the first step.
  EXPECT_TRUE(StepsInOrder(tried, {{"ShellQueryObject", {"$h", "<OVANI_ALARM>"}}, {"ShellDestroyObject", {"$h"}}}));
}

TEST(KitPatterns, ArgumentsCountUnlessTheLastIsTheRest) {
  const TraceRow row = {"main", "MessageBox", {"Caption", "Text", "OK", "0"}, "OK"};
  struct Case {
    Step step;
    bool matches;
  };
  // Without "..." the number of arguments must agree exactly. A final "..." stands for zero or
  // more further arguments: four named ones and "..." fit this row of four, five named ones do
  // not. A step that gives no result accepts the row's "OK", and the last field, where given, must
  // agree with the row's thread.
  const Case cases[] = {
      {{"MessageBox", {"Caption", "Text", "OK", "0"}, "OK"}, true},
      {{"MessageBox", {"Caption", "Text", "OK"}, "OK"}, false},
      {{"MessageBox", {"Caption", "..."}}, true},
      {{"MessageBox", {"Caption", "Text", "OK", "0", "..."}}, true},
      {{"MessageBox", {"Caption", "Text", "OK", "0", "1", "..."}}, false},
      {{"MessageBox", {"..."}, "NO"}, false},
      {{"MessageBox", {"..."}, "*", "worker"}, false},
      {{"MessageBox", {"..."}, "*", "main"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.step));
    Bindings bound;
    EXPECT_EQ(StepMatches(c.step, row, &bound), c.matches);
  }
}

TEST(KitPatterns, FailuresNameTheFirstDifferenceWithBothRows) {
  const TraceRows rows = {{"main", "A", {}, "1"}, {"main", "B", {"x"}, "1"}, {"main", "C", {}, "1"}};
  ::testing::AssertionResult differs = SameSteps(rows, {{"A", {}, "1"}, {"B", {"y"}, "1"}, {"C", {}, "1"}});
  ASSERT_FALSE(differs);
  // The message comes as a C string, so it is copied into a std::string to be searched with
  // `find`.
  const std::string message = differs.message();
  // Steps are counted from 1 in the message: B stands at index 1 and is reported as step 2.
  EXPECT_NE(message.find("step 2 of 3"), std::string::npos) << message;
  EXPECT_NE(message.find("expected: B | y =1"), std::string::npos) << message;
  EXPECT_NE(message.find("actual:   B | x =1"), std::string::npos) << message;

  // The two expected steps both match, so it is the leftover row C alone that must make the
  // comparison fail.
  EXPECT_FALSE(SameSteps(rows, {{"A", {}, "1"}, {"B", {"x"}, "1"}})) << "a row more than expected";
  EXPECT_FALSE(SameLines({"one"}, {"one", "two"})) << "a line missing";

  ::testing::AssertionResult early = LinesInOrder({"b", "a"}, {"a", "b"});
  // "a" is found on the second line, and the only "b" stands before it. That has to read
  // differently from a line that never came, which the next check covers.
  ASSERT_FALSE(early);
  EXPECT_NE(std::string(early.message()).find("too early"), std::string::npos) << early.message();
  ::testing::AssertionResult absent = LinesInOrder({"a"}, {"a", "c"});
  ASSERT_FALSE(absent);
  EXPECT_NE(std::string(absent.message()).find("not there at all"), std::string::npos) << absent.message();
}

TEST(KitTrace, LinesAreReadWithTheirEscapesUndone) {
  // The doubled backslashes put two-character escapes into the trace, while a plain \t is a real
  // tab that separates fields. The text ends in an escaped backslash right before such a tab, so
  // the reader must turn the pair into one backslash and still split there.
  const TraceRows rows = ParseTrace(
      "main\tControlSetText\t1007\tline\\r\\nnext\\ttab\\\\\t=1\n"
      "worker\tQueueCreate\t=0x2\n"
      "main\tFileCopy\tcut short by a kill\n");
  // The third line ends in a newline but has no "=" field for a result, which is how a cut line is
  // known.
  ASSERT_EQ(rows.size(), 2u) << "the cut line is left out";
  EXPECT_EQ(rows[0].thread, "main");
  EXPECT_EQ(rows[0].op, "ControlSetText");
  EXPECT_EQ(rows[0].args, (std::vector<std::string>{"1007", "line\r\nnext\ttab\\"}));
  EXPECT_EQ(rows[0].result, "1");
  EXPECT_TRUE(rows[1].args.empty());
  EXPECT_EQ(rows[1].result, "0x2");
}

TEST(KitChild, StatusOutputAndSettingsComeBack) {
  // `${KIT_GONE-none}` prints "none" only when the name is unset; a name set to an empty text
  // would print nothing. The expected "err none" thus shows that an empty setting removes the name
  // from the child's environment.
  const Outcome run = RunProgram({"/bin/sh", "-c", "echo \"out $KIT_SET\"; echo \"err ${KIT_GONE-none}\" >&2; exit 3"},
                                 {{"KIT_SET", "given"}, {"KIT_GONE", ""}});
  EXPECT_EQ(run.status, 3);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.out, "out given\n");
  EXPECT_EQ(run.err, "err none\n");
  EXPECT_EQ(run.transcript, std::vector<std::string>{"err none"});
}

TEST(KitChild, AHangIsKilledAtItsLimitAndSaidToBe) {
  // `exec` puts the sleeper in the shell's own process, so the kill reaches it directly and no
  // second process is left holding the output open.
  const Outcome run = RunProgram({"/bin/sh", "-c", "echo started; exec sleep 60"}, {}, std::chrono::milliseconds(300));
  EXPECT_TRUE(run.timedOut);
  EXPECT_TRUE(run.Killed());
  EXPECT_EQ(run.out, "started\n") << "what it wrote before the kill is kept";
  // The bound lies far above the 300 ms limit, to allow for a slow machine, and well below the 60
  // s sleep, so it holds only if the sleep was cut short.
  EXPECT_LT(run.seconds, 30.0);
  EXPECT_NE(Describe({"sleeper"}, run).find("killed"), std::string::npos);
}

TEST(KitChild, AProgramThatCannotRunEndsWith127) {
  // 127 is the status shells give for a command not found; the launcher reports a program it could
  // not run in the same way.
  const Outcome run = RunProgram({"/nonexistent/program"});
  EXPECT_EQ(run.status, 127);
  EXPECT_FALSE(run.timedOut);
}

// What a child on a terminal writes, read until the terminal's end (the child has closed its
// side) or for at most `limit`.
std::string ReadTerminal(int terminal, std::chrono::milliseconds limit) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    using std::chrono::milliseconds;
    // The time left is worked out anew on each round, so a child that writes little by little
    // cannot stretch the limit.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{terminal, POLLIN, 0};
    // The count is checked before the poll because a negative timeout would make poll wait without
    // end.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return text;
    char buffer[256];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;  // EIO once no one holds the child's side
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

TEST(KitChild, APtyChildRunsOnATerminalOfItsSizeThatIsItsOwn) {
  // `stty size` prints rows and then columns, and `/dev/tty` opens only for a process with a
  // controlling terminal, so "own" shows that the terminal is the child's and not merely its three
  // streams.
  const char* script = "stty size; [ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo streams; exec 3</dev/tty && echo own";
  ChildProcess child({"/bin/sh", "-c", script}, {}, HostSettings::kInherit, ChildInput::kPty, {7, 33});
  ASSERT_TRUE(child.Started()) << child.Result().problem;
  // The script writes plain newlines; the terminal's output processing turns each into \r\n.
  EXPECT_EQ(ReadTerminal(child.Terminal(), std::chrono::seconds(10)), "7 33\r\nstreams\r\nown\r\n");
  EXPECT_EQ(child.WaitFor(std::chrono::seconds(10)).status, 0);
  EXPECT_EQ(child.Out(), "") << "a terminal's child writes to the terminal alone";
}

// The child reads what is written to its terminal, and its end is seen without a wait; an exit
// status and a signal stay apart in the wait status.
TEST(KitChild, APtyChildReadsItsTerminalAndItsEndIsToldApart) {
  ChildProcess reader({"/bin/sh", "-c", "read n; exit $n"}, {}, HostSettings::kInherit, ChildInput::kPty);
  ASSERT_TRUE(reader.Started());
  EXPECT_FALSE(reader.Ended()) << "it cannot end before it has read its line";
  // The newline is needed: a terminal in its usual line mode hands over input only by whole lines.
  // 137 is picked because it is also 128 + 9, the status reported below for a child killed by
  // SIGKILL.
  ASSERT_EQ(::write(reader.Terminal(), "137\n", 4), 4);
  const Outcome& read = reader.WaitFor(std::chrono::seconds(10));
  EXPECT_TRUE(reader.Ended());
  EXPECT_EQ(read.status, 137);
  EXPECT_TRUE(WIFEXITED(read.waitStatus));

  ChildProcess sleeper({"/bin/sh", "-c", "exec sleep 60"}, {}, HostSettings::kInherit, ChildInput::kPty);
  ASSERT_TRUE(sleeper.Started());
  const Outcome& killed = sleeper.Kill();
  // This is the same number the reader exited with, so only `waitStatus` can tell the two ends
  // apart.
  EXPECT_EQ(killed.status, 137);
  EXPECT_TRUE(WIFSIGNALED(killed.waitStatus) && WTERMSIG(killed.waitStatus) == SIGKILL);
}

}  // namespace
