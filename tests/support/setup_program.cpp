/*
 * Runs the installer and the `arvos` command as child processes and turns their traces and JSON
 * output into values that tests compare. The fixture keeps its host folders under root_, and
 * FreshHost points later runs at a new one. Run names a new trace file for the child and reads it
 * back once the child has ended; ThreadRows, WorkerRows and Slice then cut the trace down to the
 * rows of interest. Snapshots come from the JSON that `arvos` prints instead.
 */
#include "tests/support/setup_program.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "arvos/text/codepage.h"
#include "tests/support/arvos_command.h"
#include "installer/common/state.h"

namespace testing_support {

std::string ArvosPathOf(const std::string& linuxPath) {
  // Text that cannot be converted to the code page is kept as it is. "/opt/dist" becomes
  // "Z:\opt\dist".
  std::string path = "Z:" + arvos::text::FromUtf8(linuxPath).value_or(linuxPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // Escaping works on the code page bytes, and the whole is converted to UTF-8 at the end. A quote
  // or backslash gets a backslash before it: a"b becomes "a\"b".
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

std::string Containing(const std::string& part) { return "{...}" + part + "{...}"; }

std::string SourceFolder() { return UpperAscii(ArvosPathOf(SetupProgram::DistFolder())) + "\\"; }

std::string Caption() { return std::string("Ovani - Installation (") + kBuildDate + ")"; }

std::string DialogDismissed(int result) {
  return R"(dialog 6000 "Ovani - Installation" dismissed ()" + std::to_string(result) + ")";
}

::testing::AssertionResult BoxesHaveTheCaption(const TraceRows& trace) {
  for (const TraceRow& row : OfOp(trace, "MessageBox")) {
    if (row.args.size() < 4 || row.args[3] == "20") continue;
    if (row.args[0] != Caption()) return ::testing::AssertionFailure() << "a box with another caption: " << Shown(row);
  }
  return ::testing::AssertionSuccess();
}

TraceRows ThreadRows(const TraceRows& trace, std::string_view thread) {
  return WithoutOps(RowsOf(trace, thread), kQueryOps);
}

TraceRows WorkerRows(const TraceRows& trace) {
  TraceRows rows = ThreadRows(trace, "worker");
  bool posted = !rows.empty() && rows.back().op == "MessagePost";
  // The installer dialog is the last one dismissed (the product information window goes before it).
  TraceRows dismissals = OfOp(ThreadRows(trace, "main"), "DialogDismiss");
  bool closedBySuccess = !dismissals.empty() && dismissals.back().args.size() == 2 && dismissals.back().args[1] == "1";
  // A MessagePost as the worker's last row means nothing was lost, so no second one is added.
  // Without result 1 on the last dismissal the rows stay as traced.
  if (!posted && closedBySuccess) rows.push_back({"worker", "MessagePost", {"(lost)", "0x1003", "1", "0"}, "(lost)"});
  return rows;
}

TraceRows Slice(const TraceRows& rows, const std::function<bool(const TraceRow&)>& first,
                const std::function<bool(const TraceRow&)>& last) {
  auto begin = std::find_if(rows.begin(), rows.end(), first);
  if (begin == rows.end()) return {};
  // Starting at begin + 1 keeps one row from being both ends. With rows A B C B and both tests
  // accepting B, the slice is B C B; if last accepts nothing, it runs to the end of the list.
  auto end = std::find_if(begin + 1, rows.end(), last);
  return {begin, end == rows.end() ? end : end + 1};
}

std::vector<JsonRecord> ParseRecords(const std::string& json) {
  // A command that failed printed nothing: no records, and its own test says why.
  if (json.empty()) return {};
  std::vector<JsonRecord> records;
  // The false turns off parse exceptions: broken text gives a discarded value, which is not an
  // array and so is reported below.
  nlohmann::json all = nlohmann::json::parse(json, nullptr, false);
  if (!all.is_array()) {
    ADD_FAILURE() << "not a JSON array: " << json;
    return records;
  }
  for (const auto& object : all) {
    JsonRecord record;
    // An element that is not an object still adds an empty record, so the number of records equals
    // the number of elements.
    if (object.is_object())
      for (const auto& [key, value] : object.items())
        record[key] = value.is_string() ? value.get<std::string>() : value.dump();
    records.push_back(std::move(record));
  }
  return records;
}

TraceRows ObjectRows(const std::string& objectsJson) {
  TraceRows rows;
  // The reference is not const because operator[] adds a missing key, which then reads as empty
  // text. Thread and result stay empty, which a step's default "*" accepts.
  for (JsonRecord& o : ParseRecords(objectsJson))
    rows.push_back({"", o["class"], {o["title"], o["objectId"], o["location"]}, ""});
  return rows;
}

std::set<std::string> ClassSet(const std::string& classesJson) {
  std::set<std::string> classes;
  for (JsonRecord& c : ParseRecords(classesJson)) classes.insert(c["name"] + "=" + c["module"]);
  return classes;
}

std::string SetupProgram::Program() { return OVANI_SETUP; }
std::string SetupProgram::DistFolder() { return fs::path(OVANI_SETUP).parent_path().string(); }

void SetupProgram::SetUp() {
  TempHost::SetUp();
  ArmWatchdog(110);
  FreshHost();
}

void SetupProgram::FreshHost() {
  host_ = root_ + "/host-" + std::to_string(++hosts_);
  fs::create_directories(host_);
  // The host refuses a root its group may write, which a umask of 002 would give.
  fs::permissions(host_, fs::perms::owner_all);
  SetSetting("ARVOS_ROOT", host_);
}

Outcome SetupProgram::Run(const std::string& program, const std::vector<std::string>& arguments,
                          const Settings& settings) {
  std::string tracePath = root_ + "/trace-" + std::to_string(++runs_) + ".txt";
  Settings all = {{"ARVOS_TRACE", tracePath}};
  for (const auto& [name, value] : settings) all[name] = value;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Outcome outcome = RunProgram(argv, all, kRunLimit);
  // The failure is recorded without leaving the function, so the trace is still read and returned.
  // The exit status is not judged here; RunSetup does that.
  if (!outcome.problem.empty() || outcome.timedOut) ADD_FAILURE() << Describe(argv, outcome);
  outcome.trace = ReadTrace(tracePath);
  return outcome;
}

Outcome SetupProgram::RunSetup(const std::vector<std::string>& arguments, const Settings& settings) {
  Outcome outcome = Run(Program(), arguments, settings);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return outcome;
}

std::string SetupProgram::Arvos(const std::vector<std::string>& words) {
  Outcome outcome = RunArvos(words, {{"ARVOS_TRACE", ""}});
  EXPECT_EQ(outcome.status, 0) << "arvos failed: " << outcome.err;
  return outcome.out;
}

void SetupProgram::SetProfile(const std::string& app, const std::string& key, const std::string& value) {
  Arvos({"profile", "set", app, key, value});
}

Snapshot SetupProgram::Take() {
  return {Arvos({"shell", "objects", "--json"}), Arvos({"shell", "classes", "--json"}),
          Arvos({"profile", "dump", "--json"})};
}

void SetupProgram::ExpectSame(const Snapshot& got, const Snapshot& want) {
  // The printed JSON is compared as text, so a change of order counts as a difference, unlike in
  // ClassSet.
  EXPECT_EQ(got.objects, want.objects);
  EXPECT_EQ(got.classes, want.classes);
  EXPECT_EQ(got.profile, want.profile);
}

std::string SetupProgram::LastStatus(const Outcome& run) {
  TraceRows status = OfOp(WorkerRows(run.trace), "ControlSetText");
  return status.empty() ? "(none)" : status.back().args[1];
}

std::string SetupProgram::InstallButton(const Outcome& run) {
  std::string text = "(none)";
  // Goes through all the rows and keeps the last text set on control 1. A row needs at least two
  // arguments here.
  for (const TraceRow& row : OfOp(ThreadRows(run.trace, "main"), "ControlSetText"))
    if (row.args[0] == "1") text = row.args[1];
  return text;
}

std::string SetupProgram::SourceFile(const char* name) const {
  return ReadFile((fs::path(DistFolder()) / name).string());
}

std::string SetupProgram::ProgramCopy(const std::string& folderName, const std::vector<std::string>& productFiles) {
  fs::path folder = fs::path(root_) / folderName;
  // An existing folder is accepted and files of the same name are overwritten, but others in it
  // remain, so each set of product files needs its own folder name. A missing source file makes
  // copy_file throw.
  fs::create_directories(folder);
  fs::copy_file(Program(), folder / "ovani-setup", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(DistFolder()) / "arvos-probe", folder / "arvos-probe", fs::copy_options::overwrite_existing);
  for (const auto& name : productFiles)
    fs::copy_file(fs::path(DistFolder()) / name, folder / name, fs::copy_options::overwrite_existing);
  return (folder / "ovani-setup").string();
}

}  // namespace testing_support
