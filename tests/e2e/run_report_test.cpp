// ARVOS_REPORT: each way a run ends gives its outcome, read from the boxes and the status line
// the installer showed, in a report that the schema shipped with the package accepts; a run
// killed before its end leaves the report that was there, whole, and nothing beside it.
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/json_schema.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;
using nlohmann::json;

json SchemaOfPackage() {
  std::ifstream in(std::string(OVANI_SOURCE_DIR) + "/packaging/ovani-setup-report.schema.json");
  return json::parse(in);
}

class E2eRunReport : public SetupProgram {
 protected:
  std::string ReportPath() const { return root_ + "/reports/setup.json"; }

  void SetUp() override {
    SetupProgram::SetUp();
    fs::create_directories(root_ + "/reports");
  }

  // The installer with a report; the report read back, checked against the package's schema.
  // With `exitStatus`, the run asks for the status of its outcome and the status is put there;
  // without, it must end with 0.
  json RunReported(const std::vector<std::string>& args, const std::string& answers, const std::string& faults,
                   std::string* status = nullptr, int* exitStatus = nullptr) {
    Settings settings = {{"ARVOS_ANSWERS", answers}, {"ARVOS_FAULTS", faults}, {"ARVOS_REPORT", ReportPath()}};
    if (exitStatus) settings["ARVOS_EXIT_STATUS"] = "outcome";
    Outcome run = exitStatus ? Run(Program(), args, settings) : RunSetup(args, settings);
    if (exitStatus) *exitStatus = run.status;
    // The status line's last text that was not empty, as the trace saw it set.
    if (status) {
      status->clear();
      for (const TraceRow& row : OfOp(run.trace, "ControlSetText"))
        if (row.args[0] == "1007" && !row.args[1].empty()) *status = row.args[1];
    }
    return ReadReport();
  }

  json ReadReport() {
    std::string text = ReadFile(ReportPath());
    json report = json::parse(text, nullptr, false);
    if (report.is_discarded()) {
      ADD_FAILURE() << "the report is not JSON:\n" << text;
      return json::object();
    }
    std::vector<std::string> broken;
    CheckSchema(SchemaOfPackage(), report, "report", &broken);
    for (const std::string& b : broken) ADD_FAILURE() << b << "\n" << text;
    return report;
  }
};

struct ReportCase {
  const char* name;
  bool installedBefore;
  std::vector<std::string> args;
  const char* answers;
  const char* faults;
  const char* outcome;
  std::optional<int> errors;           // for installed-with-errors: the count, or none when not shown
  std::vector<std::string> answered;   // the boxes' answers in order
  bool installedAfter;                 // the product's classes and both files there
  int exitStatus;                      // with ARVOS_EXIT_STATUS=outcome
};

const ReportCase kCases[] = {
    {"unattended success", false, {"/USELIBPATH"}, "", "", "installed", {}, {}, true, 0},
    {"attended, the address book not created: one error counted in the box", false, {}, "press:1;yes;ok",
     "ShellCreateObject:<OVANI_ADDRESSBOOK>=0", "installed-with-errors", 1, {"YES", "OK"}, true, 3},
    {"unattended with errors: no box shows the count", false, {"/USELIBPATH"}, "", "ShellCreateObject:OvEvent=0",
     "installed-with-errors", std::nullopt, {}, true, 3},
    {"the copy refused: the installation did not succeed", false, {"/USELIBPATH"}, "", "FileCopy=5", "not-installed",
     {}, {"ENTER"}, false, 4},
    {"uninstalled, files deleted", true, {}, "press:1001;yes;yes", "", "uninstalled", {}, {"YES", "YES"}, false, 0},
    {"uninstallation that leaves the product installed", true, {}, "press:1001;yes", "ShellDeregisterClass=0",
     "uninstall-incomplete", {}, {"YES", "OK"}, true, 5},
    {"Cancel", false, {}, "press:2", "", "cancelled", {}, {}, false, 6},
    {"the installation declined at its confirmation", false, {}, "press:1;no;press:2", "", "cancelled", {}, {"NO"},
     false, 6},
    {"another installation running: turned away at its warning", false, {"/USELIBPATH"}, "", "InstallLockAcquire=32",
     "another-installation", {}, {"OK"}, false, 7},
};

// The statuses a script reads with ARVOS_EXIT_STATUS=outcome, as the manual's table gives them.
TEST_F(E2eRunReport, EachOutcomeAsTheInstallerShowedIt) {
  for (const ReportCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    if (c.installedBefore) RunSetup({"/USELIBPATH"});
    std::string status;
    int exitStatus = -1;
    json report = RunReported(c.args, c.answers, c.faults, &status, &exitStatus);
    EXPECT_EQ(exitStatus, c.exitStatus);
    if (!report.contains("outcome")) continue;
    EXPECT_EQ(report["outcome"], c.outcome);

    if (std::string(c.outcome) == "installed-with-errors") {
      ASSERT_TRUE(report.contains("errors"));
      if (c.errors) EXPECT_EQ(report["errors"], *c.errors);
      else EXPECT_TRUE(report["errors"].is_null());
    } else {
      EXPECT_FALSE(report.contains("errors"));
    }
    std::vector<std::string> answered;
    for (const json& box : report["boxes"]) answered.push_back(box["answer"]);
    EXPECT_EQ(answered, c.answered);
    const json& installed = report["installed"];
    EXPECT_EQ(!installed["classes"].empty(), c.installedAfter) << installed.dump(1);
    bool calendar = false;
    for (const json& o : installed["objects"]) calendar = calendar || o["objectId"] == "<OVANI_CALENDAR>";
    EXPECT_EQ(calendar, c.installedAfter && std::string(c.outcome) != "uninstall-incomplete");
    // The files the run copied or deleted, each as it stands afterwards.
    for (const json& f : installed["files"])
      EXPECT_EQ(f["present"], c.installedAfter) << f["path"];
    EXPECT_EQ(report["status"], status);
    // Without the setting the same run ends with the program's own 0 and the same outcome.
    FreshHost();
    if (c.installedBefore) RunSetup({"/USELIBPATH"});
    EXPECT_EQ(RunReported(c.args, c.answers, c.faults).value("outcome", ""), c.outcome);
  }
}

// What a box said is in the report as shown, in UTF-8, so a program reading it can show it.
TEST_F(E2eRunReport, BoxesAndStatusAreTheTextsShown) {
  json report = RunReported({"/USELIBPATH"}, "", "FileCopy=5");
  ASSERT_EQ(report["boxes"].size(), 1u);
  EXPECT_EQ(report["boxes"][0]["caption"], Caption());
  EXPECT_EQ(report["boxes"][0]["text"],
            "FileCopy failed with a return code of 5.  Type HELP SYS5 at an Arvos command prompt for a list of "
            "possible causes of the error.");
  EXPECT_EQ(report["status"], "Installation did not succeed.");
  EXPECT_GE(report["seconds"].get<double>(), 0.0);
}

// A report that cannot be written is said on stderr; the run itself ends as it would without.
TEST_F(E2eRunReport, ReportThatCannotBeWrittenIsSaid) {
  const std::string missing = root_ + "/no such folder/report.json";
  Outcome run = RunSetup({"/USELIBPATH"}, {{"ARVOS_REPORT", missing}});
  EXPECT_NE(run.err.find("ARVOS_REPORT: cannot write " + missing), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(LastStatus(run), "Successfully installed.");
  // Asked for the outcome's status, the run says that its report is missing, whatever it did.
  run = Run(Program(), {"/USELIBPATH"}, {{"ARVOS_REPORT", missing}, {"ARVOS_EXIT_STATUS", "outcome"}});
  EXPECT_EQ(run.status, 8) << run.err;
}

// The status follows the outcome without a report asked for as well; a value of the setting
// the host does not know is said, and the program's own 0 kept.
TEST_F(E2eRunReport, ExitStatusNeedsNoReport) {
  Outcome run = Run(Program(), {"/USELIBPATH"}, {{"ARVOS_FAULTS", "FileCopy=5"}, {"ARVOS_EXIT_STATUS", "outcome"}});
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_FALSE(fs::exists(ReportPath()));
  run = RunSetup({"/USELIBPATH"}, {{"ARVOS_FAULTS", "FileCopy=5"}, {"ARVOS_EXIT_STATUS", "yes"}});
  EXPECT_NE(run.err.find("ARVOS_EXIT_STATUS must be 'outcome', not 'yes'"), std::string::npos) << run.err;
}

// A name that stands for a stream is written to, never replaced by a file: a device node (a
// private one, made here; never the system's) takes the report and stays a device, a FIFO gives
// it to the program reading it, and a FIFO that nobody reads is said at once, without a wait.
// Anything else is refused with the reason.
struct TargetCase {
  const char* name;
  mode_t kind;           // of the node made at the report's name
  bool reader;           // a program reads the FIFO
  const char* said;      // in the note on stderr; empty for none
};

const TargetCase kTargets[] = {
    {"a character device", S_IFCHR, false, ""},
    {"a FIFO with a reader", S_IFIFO, true, ""},
    {"a FIFO that nobody reads", S_IFIFO, false, "no program reads this FIFO; nothing written"},
    {"a folder", S_IFDIR, false, "it is a folder, and only a file, a character device or a FIFO is written"},
};

TEST_F(E2eRunReport, AStreamIsWrittenToAndNeverReplaced) {
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.name);
    const std::string node = root_ + "/reports/node-" + std::to_string(&c - kTargets);
    int made = c.kind == S_IFDIR ? ::mkdir(node.c_str(), 0700)
               : c.kind == S_IFIFO ? ::mkfifo(node.c_str(), 0600)
                                   : ::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3));  // as /dev/null
    if (made != 0 && c.kind == S_IFCHR) {
      std::printf("skipped %s: device nodes cannot be made here (%s)\n", c.name, std::strerror(errno));
      continue;
    }
    ASSERT_EQ(made, 0) << std::strerror(errno);
    std::string heard;
    std::thread reader;
    if (c.reader) {
      reader = std::thread([&] {
        std::ifstream in(node);  // waits for the writer
        heard.assign(std::istreambuf_iterator<char>(in), {});
      });
    }
    Outcome run = RunSetup({"/USELIBPATH"}, {{"ARVOS_REPORT", node}});
    if (reader.joinable()) reader.join();
    EXPECT_EQ(LastStatus(run), "Successfully installed.");
    struct stat st {};
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "the node was replaced";
    if (*c.said) {
      EXPECT_NE(run.err.find("ARVOS_REPORT: cannot write " + node + ": " + c.said), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err.find("ARVOS_REPORT"), std::string::npos) << run.err;
    }
    if (c.reader) {
      EXPECT_EQ(json::parse(heard, nullptr, false).value("outcome", ""), "installed") << heard;
    }
    for (const auto& entry : fs::directory_iterator(root_ + "/reports"))
      EXPECT_EQ(entry.path().filename().string().find(".node-"), std::string::npos) << "left behind: " << entry.path();
  }
}

// A run killed at any moment leaves the report of the run before it whole, or, killed after its
// end, its own: never a part of one, and no other file beside it. The moments are drawn over
// the time an uninterrupted run takes, with a seed the failure names (CRASH_TEST_SEED replays).
TEST_F(E2eRunReport, KilledRunLeavesAWholeReport) {
  Watchdog watchdog(110);
  RunReported({"/USELIBPATH"}, "", "");
  const std::string former = ReadFile(ReportPath());
  // The pauses at a tenth of their length: the run lasts long enough to be killed within it.
  const Settings slow = {{"ARVOS_TIMESCALE", "0.1"}, {"ARVOS_REPORT", ReportPath()}, {"ARVOS_TRACE", ""}};
  auto begun = std::chrono::steady_clock::now();
  ChildProcess whole({Program(), "/USELIBPATH"}, slow);
  ASSERT_EQ(whole.WaitFor(std::chrono::seconds(30)).status, 0);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
  const char* given = std::getenv("CRASH_TEST_SEED");
  const std::uint64_t seed = given ? std::strtoull(given, nullptr, 10) : std::random_device{}();
  std::mt19937_64 random(seed);
  int killed = 0;
  for (int kill = 0; kill < 8; ++kill) {
    ASSERT_NO_FATAL_FAILURE(WriteFile(ReportPath(), former));
    auto at = std::chrono::milliseconds(std::uniform_int_distribution<long>(0, took.count() * 11 / 10)(random));
    SCOPED_TRACE("CRASH_TEST_SEED=" + std::to_string(seed) + ", killed after " + std::to_string(at.count()) + " ms");
    ChildProcess child({Program(), "/USELIBPATH"}, slow);
    ASSERT_TRUE(child.Started());
    const Outcome& run = child.WaitFor(at);
    std::string now = ReadFile(ReportPath());
    if (run.Killed()) {
      ++killed;
      // Killed in its last moments, it may have put its own report in place already.
      if (now != former) ReadReport();
    } else {
      EXPECT_EQ(ReadReport()["outcome"], "installed");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ + "/reports")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"setup.json"});
  }
  EXPECT_GT(killed, 0) << "no run was killed before its end";
}

}  // namespace
