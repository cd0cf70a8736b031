// Running the installer program as a person would, in the fixture's host root, and reading what
// it leaves behind: the headless display's transcript (its stderr), the boundary's trace and the
// exit status. A run that does not end in time is killed and reported, so a hang fails.
//
// Expected trace rows are written as lists of fields, "*" standing for any one field and a last
// field "..." for any remaining ones; the trace's escapes are undone before comparing, so texts
// are written as the program has them. Expected transcript lines are compared whole, "{...}"
// standing for any text. Two comparisons: one for one (the first difference is named), and in
// order with other lines allowed between (a missing line is told apart from a misplaced one).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arvos/text/codepage.h"
#include "host/boundary.h"
#include "common/state.h"
#include "tests/support/temp_host.h"

extern "C" char** environ;

namespace setup_test {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using Lines = std::vector<std::string>;
using Settings = std::map<std::string, std::string>;

// What one run of a program left.
struct Outcome {
  int status = -1;                 // the exit status; -1 when it did not exit by itself
  bool timedOut = false;           // killed by the watchdog
  Lines transcript;                // stderr, line by line
  std::vector<std::string> trace;  // raw trace lines
};

// ---------------------------------------------------------------------------------------------
// Trace rows

inline Row ParseRow(const std::string& line) {
  Row row;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    row.push_back(host::UnescapeTrace(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) return row;
    start = tab + 1;
  }
}

// The rows of one thread ("main" or "worker"), parsed; all threads when `thread` is empty.
inline Rows RowsOf(const std::vector<std::string>& trace, const std::string& thread = "main") {
  Rows rows;
  for (const auto& line : trace) {
    Row row = ParseRow(line);
    if (thread.empty() || row[0] == thread) rows.push_back(std::move(row));
  }
  return rows;
}

// Leaves out the rows of one operation with one first argument (such as the pointer queries
// that the display makes every few milliseconds while the installer is busy).
inline Rows Without(Rows rows, const std::string& operation, const std::string& argument) {
  std::erase_if(rows, [&](const Row& r) { return r.size() > 2 && r[1] == operation && r[2] == argument; });
  return rows;
}

inline bool RowMatches(const Row& pattern, const Row& row) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == "..." && i + 1 == pattern.size()) return true;
    if (i >= row.size()) return false;
    if (pattern[i] != "*" && pattern[i] != row[i]) return false;
  }
  return pattern.size() == row.size();
}

// A row as a failure message shows it: fields between bars, control characters visible.
inline std::string ShowRow(const Row& row) {
  std::string out;
  for (const auto& field : row) {
    if (!out.empty()) out += " | ";
    for (char c : field) {
      if (c == '\r')
        out += "\\r";
      else if (c == '\n')
        out += "\\n";
      else
        out += c;
    }
  }
  return out;
}

// A transcript line against a pattern in which "{...}" stands for any text ("*" is the
// display's own mark of a default button).
inline bool LineMatches(const std::string& pattern, const std::string& line) {
  static const std::string kAny = "{...}";
  std::size_t p = 0, at = 0;
  bool anchored = true;
  for (;;) {
    std::size_t next = pattern.find(kAny, p);
    std::string part = pattern.substr(p, next == std::string::npos ? std::string::npos : next - p);
    if (next == std::string::npos) {
      if (anchored) return line.substr(at) == part;
      return line.size() >= at + part.size() && line.compare(line.size() - part.size(), part.size(), part) == 0;
    }
    if (anchored) {
      if (line.compare(at, part.size(), part) != 0) return false;
      at += part.size();
    } else {
      std::size_t found = line.find(part, at);
      if (found == std::string::npos) return false;
      at = found + part.size();
    }
    anchored = false;
    p = next + kAny.size();
  }
}

inline std::string ShowLine(const std::string& line) { return line; }

// ---------------------------------------------------------------------------------------------
// Comparisons

template <typename Item, typename Match>
std::optional<std::size_t> FindFrom(const std::vector<Item>& actual, const Item& pattern, std::size_t from,
                                    Match match) {
  for (std::size_t i = from; i < actual.size(); ++i)
    if (match(pattern, actual[i])) return i;
  return std::nullopt;
}

template <typename Item, typename Match, typename Show>
::testing::AssertionResult SameSequence(const std::vector<Item>& actual, const std::vector<Item>& expected, Match match,
                                        Show show) {
  std::size_t n = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!match(expected[i], actual[i]))
      return ::testing::AssertionFailure()
             << "first difference at line " << i + 1 << ":\n  expected: " << show(expected[i])
             << "\n  actual:   " << show(actual[i]);
  }
  if (actual.size() > n)
    return ::testing::AssertionFailure() << "one more line than expected, at " << n + 1 << ": " << show(actual[n]);
  if (expected.size() > n)
    return ::testing::AssertionFailure() << "a line missing at the end, " << n + 1 << ": " << show(expected[n]);
  return ::testing::AssertionSuccess();
}

template <typename Item, typename Match, typename Show>
::testing::AssertionResult InOrder(const std::vector<Item>& actual, const std::vector<Item>& expected, Match match,
                                   Show show) {
  std::size_t from = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    auto at = FindFrom(actual, expected[k], from, match);
    if (at) {
      from = *at + 1;
      continue;
    }
    auto anywhere = FindFrom(actual, expected[k], 0, match);
    if (!anywhere)
      return ::testing::AssertionFailure()
             << "expected line " << k + 1 << " is not there at all: " << show(expected[k]);
    return ::testing::AssertionFailure() << "expected line " << k + 1 << " comes too early (at " << *anywhere + 1
                                         << ", before line " << from << " that matched expected line " << k
                                         << "): " << show(expected[k]);
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameRows(const Rows& actual, const Rows& expected) {
  return SameSequence(actual, expected, RowMatches, ShowRow);
}
inline ::testing::AssertionResult RowsInOrder(const Rows& actual, const Rows& expected) {
  return InOrder(actual, expected, RowMatches, ShowRow);
}
inline ::testing::AssertionResult SameLines(const Lines& actual, const Lines& expected) {
  return SameSequence(actual, expected, LineMatches, ShowLine);
}
inline ::testing::AssertionResult LinesInOrder(const Lines& actual, const Lines& expected) {
  return InOrder(actual, expected, LineMatches, ShowLine);
}

// The items from `from` up to (not including) `to`, both clipped to the list.
template <typename Item>
std::vector<Item> Part(const std::vector<Item>& items, std::size_t from, std::size_t to = SIZE_MAX) {
  to = std::min(to, items.size());
  from = std::min(from, to);
  return std::vector<Item>(items.begin() + static_cast<std::ptrdiff_t>(from),
                           items.begin() + static_cast<std::ptrdiff_t>(to));
}

inline std::optional<std::size_t> FindRow(const Rows& rows, const Row& pattern, std::size_t from = 0) {
  return FindFrom(rows, pattern, from, RowMatches);
}
inline std::size_t CountRows(const Rows& rows, const Row& pattern) {
  return static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return RowMatches(pattern, r); }));
}
inline std::optional<std::size_t> FindLine(const Lines& lines, const std::string& pattern, std::size_t from = 0) {
  return FindFrom(lines, pattern, from, LineMatches);
}

// ---------------------------------------------------------------------------------------------
// Texts of the program as a test expects them

// The Arvos path of a Linux path: drive Z: is the Linux root.
inline std::string ArvosPathOf(const std::string& linuxPath) {
  std::string path = "Z:" + arvos::text::FromUtf8(linuxPath).value_or(linuxPath);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

inline std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A text as the headless display quotes it on a transcript line, in UTF-8.
inline std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      (out += '\\') += c;
    else
      out += c;
  }
  return arvos::text::ToUtf8(out + "\"");
}

// The installer's own texts as the transcript and the trace show them.
inline std::string Caption() { return std::string("Ovani - Installation (") + kBuildDate + ")"; }
inline const std::string kInfoShown = R"(dialog 6001 "Ovani - Product Information" shown)";
inline const std::string kInfoDismissed = R"(dialog 6001 "Ovani - Product Information" dismissed (1))";
inline const std::string kDialogShown = R"(dialog 6000 "Ovani - Installation" shown)";
inline std::string DialogDismissed(int result) {
  return R"(dialog 6000 "Ovani - Installation" dismissed ()" + std::to_string(result) + ")";
}

// Every box of the installer but the licence notice (box id 20) has the installer's caption.
inline ::testing::AssertionResult BoxesHaveTheCaption(const std::vector<std::string>& trace) {
  for (const Row& row : RowsOf(trace, "")) {
    if (row.size() < 6 || row[1] != "MessageBox" || row[5] == "20") continue;
    if (row[2] != Caption()) return ::testing::AssertionFailure() << "a box with another caption: " << ShowRow(row);
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// The fixture

class SetupProgram : public testing_support::TempHost {
 public:
  // The installer of the build and its folder, where the product files lie beside it.
  static std::string Program() { return OVANI_SETUP; }
  static std::string DistFolder() { return fs::path(OVANI_SETUP).parent_path().string(); }

 protected:
  static constexpr std::chrono::seconds kWatchdog{60};

  // Runs `program` with `arguments` in this test's host root: no time scale, the headless
  // display and a fresh trace, then `settings` (ARVOS_ANSWERS, ARVOS_FAULTS, ...) over those.
  Outcome Run(const std::string& program, const std::vector<std::string>& arguments, const Settings& settings = {}) {
    std::string tracePath = root_ + "/trace.txt";
    std::string errPath = root_ + "/stderr.txt";
    std::string outPath = root_ + "/stdout.txt";
    fs::remove(tracePath);
    Settings env = {
        {"ARVOS_ROOT", root_}, {"ARVOS_TIMESCALE", "0"}, {"ARVOS_DISPLAY", "headless"}, {"ARVOS_TRACE", tracePath}};
    for (const auto& [name, value] : settings) env[name] = value;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("ARVOS_")) envText.push_back(*e);
    for (const auto& [name, value] : env)
      if (!value.empty()) envText.push_back(name + "=" + value);
    std::vector<std::string> argText = {program};
    argText.insert(argText.end(), arguments.begin(), arguments.end());

    Outcome outcome;
    pid_t pid = Spawn(argText, envText, errPath, outPath);
    if (pid <= 0) {
      ADD_FAILURE() << "could not start " << program;
      return outcome;
    }
    outcome.status = Wait(pid, &outcome.timedOut);
    if (outcome.timedOut) ADD_FAILURE() << program << " did not end within " << kWatchdog.count() << " s: killed";
    std::ifstream err(errPath);
    for (std::string line; std::getline(err, line);) outcome.transcript.push_back(line);
    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);) outcome.trace.push_back(line);
    return outcome;
  }

  Outcome RunSetup(const std::vector<std::string>& arguments, const Settings& settings = {}) {
    return Run(Program(), arguments, settings);
  }

  // Writes a text value into the host root's user profile with the host's own command.
  void SetProfile(const std::string& app, const std::string& key, const std::string& value) {
    Outcome o = Run(ARVOS_COMMAND, {"profile", "set", app, key, value}, {{"ARVOS_TRACE", ""}});
    ASSERT_EQ(o.status, 0) << "arvos profile set " << app << " " << key << " " << value;
  }

  // A folder of this root holding a copy of the installer, with the module trial program it
  // needs beside it, and the named product files only.
  std::string ProgramCopy(const std::string& folderName, const std::vector<std::string>& productFiles) {
    fs::path folder = fs::path(root_) / folderName;
    fs::create_directories(folder);
    fs::copy_file(Program(), folder / "ovani-setup", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(DistFolder()) / "arvos-probe", folder / "arvos-probe", fs::copy_options::overwrite_existing);
    for (const auto& name : productFiles)
      fs::copy_file(fs::path(DistFolder()) / name, folder / name, fs::copy_options::overwrite_existing);
    return (folder / "ovani-setup").string();
  }

 private:
  static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& errPath, const std::string& outPath) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // The exit status, or -1 after killing a run that went on past the watchdog.
  static int Wait(pid_t pid, bool* timedOut) {
    auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    int status = 0;
    for (;;) {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (done < 0) return -1;
      if (std::chrono::steady_clock::now() >= deadline) {
        *timedOut = true;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

}  // namespace setup_test
