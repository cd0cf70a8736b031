// Running the real installer program as a child process on the fixture's host root, and reading
// what it left behind: its trace, the headless display's transcript, and the host as the `arvos`
// command shows it. Expected sequences are written as data (rows of Step) and compared with the
// trace by one helper that reports the first difference.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/boundary.h"
#include "tests/support/temp_host.h"

extern char** environ;

namespace e2e {

// One line of the trace, its texts unescaped.
struct TraceRow {
  std::string thread;
  std::string op;
  std::vector<std::string> args;
  std::string result;
};

// One expected row. A field (argument or result) matches an actual one when it is:
//   "*"        anything;
//   "$name"    the value bound to name, binding it at its first use;
//   "text*"    a text beginning with "text";
//   otherwise  exactly the same text.
struct Step {
  std::string op;
  std::vector<std::string> args;
  std::string result = "*";
};

inline std::vector<TraceRow> ParseTrace(const std::string& text) {
  std::vector<TraceRow> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() < 3 || fields.back().empty() || fields.back()[0] != '=') continue;
    TraceRow row{fields[0], fields[1], {}, host::UnescapeTrace(fields.back().substr(1))};
    for (std::size_t i = 2; i + 1 < fields.size(); ++i) row.args.push_back(host::UnescapeTrace(fields[i]));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Queries that detection and the list walks make and the display's pointer polling: they are
// not steps of a sequence.
inline const std::set<std::string> kQueryOps = {"ProfileQuerySize", "ProfileQueryString", "ShellEnumClasses",
                                                "PointerQuerySystem"};

// The rows of one thread, without the queries.
inline std::vector<TraceRow> ThreadRows(const std::vector<TraceRow>& trace, const std::string& thread) {
  std::vector<TraceRow> rows;
  for (const TraceRow& row : trace)
    if (row.thread == thread && !kQueryOps.count(row.op)) rows.push_back(row);
  return rows;
}

inline std::vector<TraceRow> OfOp(const std::vector<TraceRow>& rows, const std::string& op) {
  std::vector<TraceRow> out;
  for (const TraceRow& row : rows)
    if (row.op == op) out.push_back(row);
  return out;
}

// The install worker's rows, without the queries. The end message of an unattended success
// makes the dialog close and the process end, which can come before the worker has appended the
// post's own trace line (the line is written after the operation returns). The window thread's
// dismissal with result 1 happens only on that message, so it stands for the lost line, which
// is put back marked "(lost)".
inline std::vector<TraceRow> WorkerRows(const std::vector<TraceRow>& trace) {
  std::vector<TraceRow> rows = ThreadRows(trace, "worker");
  bool posted = !rows.empty() && rows.back().op == "MessagePost";
  // The installer dialog is the last one dismissed (the product information window goes before it).
  std::vector<TraceRow> dismissals = OfOp(ThreadRows(trace, "main"), "DialogDismiss");
  bool closedBySuccess = !dismissals.empty() && dismissals.back().args.size() == 2 && dismissals.back().args[1] == "1";
  if (!posted && closedBySuccess) rows.push_back({"worker", "MessagePost", {"(lost)", "0x1003", "1", "0"}, "(lost)"});
  return rows;
}

// The rows from the first that `first` accepts through the first after it that `last` accepts.
inline std::vector<TraceRow> Slice(const std::vector<TraceRow>& rows, const std::function<bool(const TraceRow&)>& first,
                                   const std::function<bool(const TraceRow&)>& last) {
  auto begin = std::find_if(rows.begin(), rows.end(), first);
  if (begin == rows.end()) return {};
  auto end = std::find_if(begin + 1, rows.end(), last);
  return {begin, end == rows.end() ? end : end + 1};
}

inline std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline std::string Shown(const std::string& op, const std::vector<std::string>& args, const std::string& result) {
  std::string out = op;
  for (const std::string& arg : args) out += " | " + Shown(arg);
  return out + " =" + Shown(result);
}

inline bool FieldMatches(const std::string& want, const std::string& got, std::map<std::string, std::string>* bound) {
  if (want == "*") return true;
  if (want.size() > 1 && want[0] == '$') {
    auto [it, added] = bound->emplace(want, got);
    return added || it->second == got;
  }
  if (want.size() > 1 && want.back() == '*') return got.starts_with(want.substr(0, want.size() - 1));
  return want == got;
}

inline bool StepMatches(const Step& want, const TraceRow& got, std::map<std::string, std::string>* bound) {
  if (want.op != got.op || want.args.size() != got.args.size()) return false;
  for (std::size_t i = 0; i < want.args.size(); ++i)
    if (!FieldMatches(want.args[i], got.args[i], bound)) return false;
  return FieldMatches(want.result, got.result, bound);
}

// Compares rows with the expected steps in order; fails the test at the first difference,
// naming it and the rows before it. True when all match.
inline bool ExpectSequence(const std::vector<TraceRow>& got, const std::vector<Step>& want, const std::string& what) {
  std::map<std::string, std::string> bound;
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    bool match = i < got.size() && i < want.size() && StepMatches(want[i], got[i], &bound);
    if (match) continue;
    std::string context;
    for (std::size_t k = i >= 3 ? i - 3 : 0; k < i && k < got.size(); ++k)
      context += "\n    " + Shown(got[k].op, got[k].args, got[k].result);
    ADD_FAILURE() << what << ": first difference at row " << i << "\n  expected: "
                  << (i < want.size() ? Shown(want[i].op, want[i].args, want[i].result) : "(no more rows)")
                  << "\n  actual:   "
                  << (i < got.size() ? Shown(got[i].op, got[i].args, got[i].result) : "(no more rows)")
                  << "\n  after:" << (context.empty() ? " (the start)" : context);
    return false;
  }
  return true;
}

// Replaces every "{NAME}" of the steps' fields by its value.
inline std::vector<Step> Fill(std::vector<Step> steps, const std::map<std::string, std::string>& values) {
  auto fill = [&](std::string& field) {
    for (const auto& [name, value] : values)
      for (std::size_t at; (at = field.find(name)) != std::string::npos;) field.replace(at, name.size(), value);
  };
  for (Step& step : steps) {
    for (std::string& arg : step.args) fill(arg);
    fill(step.result);
  }
  return steps;
}

inline void Append(std::vector<Step>* steps, const std::vector<Step>& more) {
  steps->insert(steps->end(), more.begin(), more.end());
}

// A flat JSON object of the `arvos` command ({"key": value, ...}); string values decoded,
// other values as JSON writes them (null, true, 65536). Output that is not JSON fails the test.
using JsonRecord = std::map<std::string, std::string>;

inline std::vector<JsonRecord> ParseRecords(const std::string& json) {
  std::vector<JsonRecord> records;
  nlohmann::json all = nlohmann::json::parse(json, nullptr, false);
  // A command that failed printed nothing: no records, and its own test says why.
  if (json.empty()) return {};
  if (!all.is_array()) {
    ADD_FAILURE() << "not a JSON array: " << json;
    return records;
  }
  for (const auto& object : all) {
    JsonRecord record;
    if (object.is_object())
      for (const auto& [key, value] : object.items()) record[key] = value.is_string() ? value.get<std::string>() : value.dump();
    records.push_back(std::move(record));
  }
  return records;
}

// The objects of the shell as rows: class, then title, object id and location.
inline std::vector<TraceRow> ObjectRows(const std::string& objectsJson) {
  std::vector<TraceRow> rows;
  for (JsonRecord& o : ParseRecords(objectsJson))
    rows.push_back({"", o["class"], {o["title"], o["objectId"], o["location"]}, ""});
  return rows;
}

// The registered classes as "name=module", sorted.
inline std::set<std::string> ClassSet(const std::string& classesJson) {
  std::set<std::string> classes;
  for (JsonRecord& c : ParseRecords(classesJson)) classes.insert(c["name"] + "=" + c["module"]);
  return classes;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the first line containing `part` at or after `from`, or -1.
inline long FindLine(const std::vector<std::string>& lines, const std::string& part, long from = 0) {
  for (long i = std::max(from, 0L); i < static_cast<long>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].find(part) != std::string::npos) return i;
  return -1;
}

// What the host shows of itself through the `arvos` command.
struct Snapshot {
  std::string objects, classes, profile;
};

// The installer's own folder as the installer names it: drive Z: is the Linux root, and
// start-up upper-cases the path. Ends with "\".
inline std::string SourceFolder() {
  std::string path = std::filesystem::path(OVANI_SETUP).parent_path().string();
  std::string out = "Z:";
  for (char c : path) out += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out + "\\";
}

// A fresh host root per test, on which the installer and the `arvos` command run as real
// processes, each under a time limit.
class SetupProcess : public testing_support::TempHost {
 protected:
  struct Options {
    std::vector<std::string> args;  // the installer's arguments after its path
    std::string answers;            // ARVOS_ANSWERS
    std::string faults;             // ARVOS_FAULTS
    std::string program = OVANI_SETUP;  // the installer program to run
  };

  struct Outcome {
    int status = -1;  // exit status; 128 + the signal when it was killed; -1 when it did not run
    std::string out, err;
    std::vector<TraceRow> trace;
  };

  void SetUp() override {
    TempHost::SetUp();
    testing_support::ArmWatchdog(110);
    FreshHost();
  }

  // Moves on to a new, empty host root (inside the fixture's folder): each case of a table
  // starts from a fresh default host.
  void FreshHost() {
    host_ = root_ + "/host-" + std::to_string(++hosts_);
    std::filesystem::create_directories(host_);
    SetSetting("ARVOS_ROOT", host_);
  }

  // The Linux path of a file of the current host's drive C:.
  std::string HostC(const std::string& relative) const { return host_ + "/drive_c/" + relative; }

  // Runs the installer with ARVOS_TRACE set to a file of its own, and the given answers and faults.
  Outcome RunSetup(const Options& options) {
    std::string trace = root_ + "/trace-" + std::to_string(++runs_) + ".txt";
    std::vector<std::string> argv{options.program};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    Outcome outcome = RunChild(argv, {{"ARVOS_TRACE", trace}, {"ARVOS_ANSWERS", options.answers},
                                      {"ARVOS_FAULTS", options.faults}});
    outcome.trace = ParseTrace(ReadFile(trace));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome;
  }

  // `arvos WORDS...`: its output; fails the test when it does not succeed.
  std::string Arvos(const std::vector<std::string>& words) {
    std::vector<std::string> argv{ARVOS_COMMAND};
    argv.insert(argv.end(), words.begin(), words.end());
    Outcome outcome = RunChild(argv, {});
    EXPECT_EQ(outcome.status, 0) << "arvos failed: " << outcome.err;
    return outcome.out;
  }

  Snapshot Take() {
    return {Arvos({"shell", "objects", "--json"}), Arvos({"shell", "classes", "--json"}),
            Arvos({"profile", "dump", "--json"})};
  }

  static void ExpectSame(const Snapshot& got, const Snapshot& want) {
    EXPECT_EQ(got.objects, want.objects);
    EXPECT_EQ(got.classes, want.classes);
    EXPECT_EQ(got.profile, want.profile);
  }

  // The install worker's last status text, "(none)" without one.
  static std::string LastStatus(const Outcome& run) {
    auto status = OfOp(WorkerRows(run.trace), "ControlSetText");
    return status.empty() ? "(none)" : status.back().args[1];
  }

  // The text of button 1 when the run ended: it tells what detection last answered.
  static std::string InstallButton(const Outcome& run) {
    std::string text = "(none)";
    for (const TraceRow& row : OfOp(ThreadRows(run.trace, "main"), "ControlSetText"))
      if (row.args[0] == "1") text = row.args[1];
    return text;
  }

  bool Exists(const std::string& driveCPath) const { return std::filesystem::exists(HostC(driveCPath)); }

  // The bytes of a product file beside the installer program.
  std::string SourceFile(const char* name) const {
    return ReadFile((std::filesystem::path(OVANI_SETUP).parent_path() / name).string());
  }

  std::string host_;  // the current host root

  // Runs a program with this process's environment (so on the fixture's root) and the given
  // settings (an empty value removes a setting); kills it when it runs longer than the limit.
  Outcome RunChild(const std::vector<std::string>& argvText, const std::map<std::string, std::string>& settings) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!settings.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [name, value] : settings)
      if (!value.empty()) envText.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const std::string& a : argvText) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    std::string outPath = root_ + "/child.out", errPath = root_ + "/child.err";

    Outcome outcome;
    pid_t pid = ::fork();
    if (pid == 0) {
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid < 0) {
      ADD_FAILURE() << "cannot start " << argvText[0];
      return outcome;
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << argvText[0] << " did not end within " << kChildSeconds << " s and was stopped";
    } else if (done < 0) {
      ADD_FAILURE() << "lost track of " << argvText[0];
    } else {
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
  }

 private:
  static constexpr int kChildSeconds = 30;
  int runs_ = 0;
  int hosts_ = 0;
};

}  // namespace e2e
