// A class's hooks and its class query are the module's code, run in the program after the
// module's trial: the installer's module here crashes, hangs or ends the process in one of
// them. A crash leaves the report, which says so and names the class and the hook, with a note
// on stderr; `exit` is the module ending the program, not the person cancelling; a hook that
// does not return is named on stderr and in a box of the host's, and the program can still be
// ended. The `arvos` command says the same of the hooks it runs.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/json_schema.h"
#include "tests/support/pty_screen.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;
using nlohmann::json;

// The child's sanitizers leave a fatal signal to the program's own handling, so that a crash
// the test asks for is no sanitizer's report; the crash's report is written from the signal's
// handler on purpose, as the last thing a dying program does, which the thread checker would
// take for a mistake.
Settings Unruly(const std::string& rule) {
  Settings settings{{"HOOK_UNRULY", rule}};
  const struct {
    const char* name;
    const char* added;
  } sanitizers[] = {{"ASAN_OPTIONS", ":handle_segv=0:handle_abort=0"},
                    {"TSAN_OPTIONS", ":handle_segv=0:handle_abort=0:report_signal_unsafe=0"}};
  for (const auto& sanitizer : sanitizers) {
    const char* options = std::getenv(sanitizer.name);
    if (options) settings[sanitizer.name] = std::string(options) + sanitizer.added;
  }
  return settings;
}

class E2eUnrulyHooks : public SetupProgram {
 protected:
  // A copy of the installer whose product module is the unruly one.
  std::string Installer() {
    const std::string program = ProgramCopy("unruly", {"OVANI.HLP"});
    WriteFile((fs::path(program).parent_path() / "OVANI.DLL").string(), ReadFile(UNRULY_MODULE));
    return program;
  }

  json Report(const std::string& path) {
    std::ifstream in(path);
    json report = json::parse(in, nullptr, false);
    if (report.is_discarded()) return json::object();
    std::ifstream schemaFile(std::string(OVANI_SOURCE_DIR) + "/packaging/ovani-setup-report.schema.json");
    std::vector<std::string> broken;
    CheckSchema(json::parse(schemaFile), report, "report", &broken);
    for (const std::string& b : broken) ADD_FAILURE() << b;
    return report;
  }
};

// The installer ends in the module's code: how it ends, what stderr says, what the report says.
TEST_F(E2eUnrulyHooks, AnInstallationEndedInTheModulesCodeIsReportedAsThat) {
  struct Case {
    const char* rule;
    int status;
    const char* said;
    const char* outcome;
    const char* className;
    const char* hook;
  } cases[] = {
      {"created OvPlace crash", 128 + SIGSEGV, "arvos: the class OvPlace's created hook crashed (SIGSEGV); the program ends",
       "crashed", "OvPlace", "created"},
      {"ArvosQueryClass OvTime crash", 128 + SIGSEGV,
       "arvos: the class OvTime's ArvosQueryClass crashed (SIGSEGV); the program ends", "crashed", "OvTime",
       "ArvosQueryClass"},
      {"created OvEvent exit", 3, "arvos: the class OvEvent's created hook ended the program (exit status 3)",
       "ended-by-module", "OvEvent", "created"},
      {"created OvPlace fault", 128 + SIGSEGV,
       "arvos: the class OvPlace's created hook crashed (SIGSEGV); the program ends", "crashed", "OvPlace", "created"},
      // On the install worker's small stack: the note needs a stack of its own.
      {"created OvAlarm overflow", 128 + SIGSEGV,
       "arvos: the class OvAlarm's created hook crashed (SIGSEGV); the program ends", "crashed", "OvAlarm", "created"},
  };
  const std::string program = Installer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    FreshHost();
    const std::string report = root_ + "/report.json";
    fs::remove(report);
    Settings settings = Unruly(c.rule);
    settings["ARVOS_REPORT"] = report;
    Outcome run = Run(program, {"/USELIBPATH"}, settings);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    const json got = Report(report);
    EXPECT_EQ(got.value("outcome", ""), c.outcome) << got.dump();
    EXPECT_EQ(got.value("module", json::object()).value("class", ""), c.className) << got.dump();
    EXPECT_EQ(got.value("module", json::object()).value("hook", ""), c.hook) << got.dump();
  }
}

// In the terminal: the terminal is given back first, then the note is said on it, and the
// report is written, for a signal sent and for a fault on the install worker's small stack.
TEST_F(E2eUnrulyHooks, ACrashInTheTerminalGivesTheTerminalBackAndStillReports) {
  Watchdog watchdog(60);
  const std::string program = Installer();
  for (const char* rule : {"created OvPlace crash", "created OvAlarm overflow"}) {
    SCOPED_TRACE(rule);
    FreshHost();
    const std::string report = root_ + "/report.json";
    fs::remove(report);
    std::vector<std::string> env{"ARVOS_DISPLAY=tty", "ARVOS_REPORT=" + report};
    for (const auto& [name, value] : Unruly(rule)) env.push_back(name + "=" + value);
    PtyScreen screen(30, 100);
    ASSERT_TRUE(screen.Start(program, {"/USELIBPATH"}, env));
    ASSERT_TRUE(screen.WaitForExit(std::chrono::seconds(30))) << screen.Dump();
    EXPECT_TRUE(WIFSIGNALED(screen.ExitStatus()) && WTERMSIG(screen.ExitStatus()) == SIGSEGV) << screen.Dump();
    const std::string& out = screen.Output();
    const std::size_t left = out.rfind("\x1b[?1049l"), said = out.find("hook crashed (SIGSEGV)");
    ASSERT_NE(said, std::string::npos) << screen.Dump();
    EXPECT_TRUE(left != std::string::npos && left < said) << "the note came before the terminal was given back";
    EXPECT_FALSE(screen.AltScreen());
    EXPECT_EQ(Report(report).value("outcome", ""), "crashed");
  }
}

// A hook that forks a helper which ends with exit: the helper's end is its own, not the
// program's; the installation goes on and its report is the installer's.
TEST_F(E2eUnrulyHooks, AHelperForkedByAHookEndsWithoutEndingTheProgram) {
  const std::string report = root_ + "/report.json";
  Settings settings = Unruly("created OvPlace forkexit");
  settings["ARVOS_REPORT"] = report;
  Outcome run = Run(Installer(), {"/USELIBPATH"}, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("ended the program"), std::string::npos) << run.err;
  EXPECT_EQ(Report(report).value("outcome", ""), "installed");
}

// A hook that never returns is said after the limit, on stderr and in the host's box (which
// the headless display answers with its default, keeping the answers given for the program's
// own boxes), and the program still ends when it is asked to.
TEST_F(E2eUnrulyHooks, AHookThatNeverReturnsIsSaidAndTheProgramCanStillBeEnded) {
  Watchdog watchdog(60);
  const std::string said = "the class OvAlarm's created hook has not returned after 1 second";
  Settings settings = Unruly("created OvAlarm hang");
  settings["ARVOS_HOOK_LIMIT"] = "1";
  settings["ARVOS_ANSWERS"] = "yes";
  ChildProcess installer({Installer(), "/USELIBPATH"}, settings);
  ASSERT_TRUE(installer.Started());
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(20);
  while (installer.Err().find("box \"Arvos\"") == std::string::npos && ChildProcess::Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string err = installer.Err();
  EXPECT_NE(err.find("arvos: " + said + "; the program waits for it"), std::string::npos) << err;
  EXPECT_NE(err.find("box \"Arvos\" warning: \"The" + said.substr(3)), std::string::npos) << err;
  EXPECT_EQ(err.find("is not a button of this box"), std::string::npos) << err;
  ::kill(installer.Pid(), SIGTERM);
  const Outcome& end = installer.WaitFor(std::chrono::seconds(10));
  EXPECT_FALSE(end.timedOut) << "the program did not end when asked";
}

// The `arvos` command runs an opened hook that crashes or never returns: it names the class
// and the hook, and a hook that hangs does not keep the command from being ended.
TEST_F(E2eUnrulyHooks, TheArvosCommandNamesAHookThatCrashesOrHangs) {
  Watchdog watchdog(60);
  RunSetup({"/USELIBPATH"});
  // The product's calendar, its class registered from the unruly module in the product's place.
  fs::copy_file(UNRULY_MODULE, DriveC("ARVOS/DLL/OVANI.DLL"), fs::copy_options::overwrite_existing);
  Outcome crash = RunProgram({ARVOS_COMMAND, "shell", "open", "<OVANI_CALENDAR>"},
                             Unruly("opened OvCalendar crash"), std::chrono::seconds(30));
  EXPECT_EQ(crash.status, 128 + SIGSEGV) << crash.err;
  EXPECT_NE(crash.err.find("arvos: the class OvCalendar's opened hook crashed (SIGSEGV)"), std::string::npos)
      << crash.err;

  Settings hang = Unruly("opened OvCalendar hang");
  hang["ARVOS_HOOK_LIMIT"] = "1";
  ChildProcess opener({ARVOS_COMMAND, "shell", "open", "<OVANI_CALENDAR>"}, hang);
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(20);
  while (opener.Err().find("has not returned") == std::string::npos && ChildProcess::Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(opener.Err().find("arvos: the class OvCalendar's opened hook has not returned after 1 second"),
            std::string::npos)
      << opener.Err();
  ::kill(opener.Pid(), SIGTERM);
  EXPECT_FALSE(opener.WaitFor(std::chrono::seconds(10)).timedOut) << "the command did not end when asked";
}

}  // namespace
