// Installations that meet a failure, made with ARVOS_FAULTS (or a target folder that does not
// exist): which boxes the install worker shows with which texts, whether it copies, how far it
// gets (classes registered, objects created), how it ends, and that the dialog then stays open.
#include <set>
#include <string>
#include <vector>

#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

// The installer's caption, with its build date.
const std::string kCaption = Caption();
constexpr const char* kErrorBox = "ENTER|ERROR|DEFAULT1|MOVABLE";
constexpr const char* kQuestion = "YESNO|ERROR|DEFAULT2|MOVABLE";
constexpr const char* kWithErrorsBox = "OK|WARNING|DEFAULT1|MOVABLE";

constexpr const char* kFailed = "Installation did not succeed.";
constexpr const char* kWithErrors = "Installed with error(s).";
constexpr const char* kSucceeded = "Successfully installed.";

struct Box {
  const char* text;
  const char* style;
};

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // empty: interactive, the answers press Install
  const char* answers;
  const char* faults;
  std::vector<Box> boxes;         // the install worker's boxes, in order
  int fileCopies;                 // FileCopy calls of the worker, failed ones included
  bool moduleCopied, helpCopied;  // the files at their targets afterwards
  const char* status;             // the worker's last status text
  const char* endFlag;            // first parameter of the end message
  const char* classes;            // the classes registered afterwards, in name order
  std::size_t objects;            // the desktop's objects afterwards, the desktop included
};

constexpr const char* kNoClass = "DSFolder";
constexpr const char* kAllClasses = "DSFolder OvAddressBook OvAlarm OvCalendar OvEvent OvPerson OvPlace OvTime";

// Replacing and copying the two files (the worker's copy step).
const FailureCase kDeployFailures[] = {
    {"module replacement fails with 5: 257 with the code twice, nothing copied",
     {"/USELIBPATH"}, "", "ModuleReplace=5",
     {{"FileCopy failed with a return code of 5.  Type HELP SYS5 at an Arvos command prompt for a list of possible "
       "causes of the error.", kErrorBox}},
     0, false, false, kFailed, "0", kNoClass, 1},
    {"module in use (296): copied over instead, no box",
     {"/USELIBPATH"}, "", "ModuleReplace=296", {}, 2, true, true, kSucceeded, "1", kAllClasses, 34},
    {"target module folder missing: 265 with the full target module path",
     {}, "type:1002:C:\\NOPE;press:1;yes", "",
     {{"Path 'C:\\NOPE\\OVANI.DLL' is not valid.", kErrorBox}}, 0, false, false, kFailed, "0", kNoClass, 1},
    {"module copy fails with 5 after no module was found: 257, the help file not copied",
     {"/USELIBPATH"}, "", "FileCopy:OVANI.DLL=5",
     {{"FileCopy failed with a return code of 5.  Type HELP SYS5 at an Arvos command prompt for a list of possible "
       "causes of the error.", kErrorBox}},
     1, false, false, kFailed, "0", kNoClass, 1},
    {"target help folder missing: 265 with the full target help path, the module stays",
     {}, "type:1003:C:\\NOPE;press:1;yes", "",
     {{"Path 'C:\\NOPE\\OVANI.HLP' is not valid.", kErrorBox}}, 2, true, false, kFailed, "0", kNoClass, 1},
    {"help file copy fails with 112: 257 with 112, the module stays",
     {"/USELIBPATH"}, "", "FileCopy:OVANI.HLP=112",
     {{"FileCopy failed with a return code of 112.  Type HELP SYS112 at an Arvos command prompt for a list of "
       "possible causes of the error.", kErrorBox}},
     2, true, false, kFailed, "0", kNoClass, 1},
};

// Loading the copied module once (the worker's load check): counted as an error, the run stops.
const FailureCase kLoadFailures[] = {
    {"not a valid module (193): 275 with the full path, also under /USELIBPATH",
     {"/USELIBPATH"}, "", "ModuleLoad:OVANI.DLL=193",
     {{"DLL 'C:\\ARVOS\\DLL\\OVANI.DLL' is corrupted.  Verify you downloaded it correctly and try again.",
       kErrorBox}},
     2, true, true, kFailed, "0", kNoClass, 1},
    {"path not found (3): 265 with the directory alone",
     {"/USELIBPATH"}, "", "ModuleLoad:OVANI.DLL=3",
     {{"Path 'C:\\ARVOS\\DLL' is not valid.", kErrorBox}}, 2, true, true, kFailed, "0", kNoClass, 1},
    {"file not found (2): 274",
     {"/USELIBPATH"}, "", "ModuleLoad:OVANI.DLL=2",
     {{"DLL 'C:\\ARVOS\\DLL\\OVANI.DLL' not found.", kErrorBox}}, 2, true, true, kFailed, "0", kNoClass, 1},
    {"another code (8): 276 with the code twice",
     {"/USELIBPATH"}, "", "ModuleLoad:OVANI.DLL=8",
     {{"ModuleLoad failed with a return code of 8.  Type HELP SYS8 at an Arvos command prompt for a list of possible "
       "causes of the error.", kErrorBox}},
     2, true, true, kFailed, "0", kNoClass, 1},
};

// Refused registrations and watched creations: the "Continue?" questions, Yes going on with an
// error counted, No stopping.
const FailureCase kShellFailures[] = {
    {"Time class refused, No: the Alarm class and object all the same, then the stop",
     {"/USELIBPATH"}, "no", "ShellRegisterClass:OvTime=0",
     {{"Unable to register Time class.  Continue?", kQuestion}}, 2, true, true, kFailed, "0", "DSFolder OvAlarm", 5},
    {"Time class refused, Yes: everything else, with errors",
     {"/USELIBPATH"}, "yes", "ShellRegisterClass:OvTime=0",
     {{"Unable to register Time class.  Continue?", kQuestion}}, 2, true, true, kWithErrors, "0",
     "DSFolder OvAddressBook OvAlarm OvCalendar OvEvent OvPerson OvPlace", 34},
    {"Time refused (No), then Alarm refused (Yes): the Yes goes on, without the alarm object",
     {"/USELIBPATH"}, "no;yes", "ShellRegisterClass:OvTime=0;ShellRegisterClass:OvAlarm=0",
     {{"Unable to register Time class.  Continue?", kQuestion},
      {"Unable to register Alarm class.  Continue?", kQuestion}},
     2, true, true, kWithErrors, "0", "DSFolder OvAddressBook OvCalendar OvEvent OvPerson OvPlace", 33},
    {"alarm object not created, No: 1033 and the stop",
     {"/USELIBPATH"}, "no", "ShellCreateObject:<OVANI_ALARM>=0",
     {{"Unable to register Alarm class.  Continue?", kQuestion}}, 2, true, true, kFailed, "0",
     "DSFolder OvAlarm OvTime", 4},
    {"calendar not created, Yes: the to-do list is not tried",
     {}, "press:1;yes;yes;ok", "ShellCreateObject:<OVANI_CALENDAR>=0",
     {{"Unable to create Calendar.  Continue?", kQuestion}, {"Installed with 1 error(s).", kWithErrorsBox}},
     2, true, true, kWithErrors, "0", kAllClasses, 32},
    // Both registrations of the Calendar class fail, and so the calendar's creation: three questions.
    {"Calendar class refused, Yes to all: three errors counted in the result box",
     {}, "press:1;yes;yes;yes;yes;ok", "ShellRegisterClass:OvCalendar=0",
     {{"Unable to register Calendar class.  Continue?", kQuestion},
      {"Unable to register Calendar class.  Continue?", kQuestion},
      {"Unable to create Calendar.  Continue?", kQuestion},
      {"Installed with 3 error(s).", kWithErrorsBox}},
     2, true, true, kWithErrors, "0", "DSFolder OvAddressBook OvAlarm OvEvent OvPerson OvPlace OvTime", 32},
    // Creations asked no question about still count: an installation without them is no success.
    {"no place object created: ten errors in the result box",
     {}, "press:1;yes;ok", "ShellCreateObject:OvPlace=0",
     {{"Installed with 10 error(s).", kWithErrorsBox}}, 2, true, true, kWithErrors, "0", kAllClasses, 24},
    {"no event template created, unattended: with errors, and the dialog stays open",
     {"/USELIBPATH"}, "", "ShellCreateObject:OvEvent=0", {}, 2, true, true, kWithErrors, "0", kAllClasses, 18},
    {"the address book not created: one error",
     {}, "press:1;yes;ok", "ShellCreateObject:<OVANI_ADDRESSBOOK>=0",
     {{"Installed with 1 error(s).", kWithErrorsBox}}, 2, true, true, kWithErrors, "0", kAllClasses, 33},
    // A creation that fails because its class is missing adds nothing to that class's error.
    {"Place class refused, Yes: its one error, the ten places without their class not counted again",
     {}, "press:1;yes;yes;ok", "ShellRegisterClass:OvPlace=0",
     {{"Unable to register Place class.  Continue?", kQuestion}, {"Installed with 1 error(s).", kWithErrorsBox}},
     2, true, true, kWithErrors, "0", "DSFolder OvAddressBook OvAlarm OvCalendar OvEvent OvPerson OvTime", 24},
    {"Calendar class refused once, before the folders, Yes: one error, everything else made",
     {}, "press:1;yes;yes;ok", "ShellRegisterClass:OvCalendar=0*1",
     {{"Unable to register Calendar class.  Continue?", kQuestion}, {"Installed with 1 error(s).", kWithErrorsBox}},
     2, true, true, kWithErrors, "0", kAllClasses, 34},
    {"Event Templates folder not created: it and its sixteen templates, every class there, counted",
     {}, "press:1;yes;ok", "ShellCreateObject:OBJECTID=<OVANI_EVENTSFOLDER>=0",
     {{"Installed with 17 error(s).", kWithErrorsBox}}, 2, true, true, kWithErrors, "0", kAllClasses, 17},
};

std::string Names(const std::string& classesJson) {
  std::string names;
  for (const std::string& c : ClassSet(classesJson)) names += (names.empty() ? "" : " ") + c.substr(0, c.find('='));
  return names;
}

class E2eInstallFailure : public SetupProgram {
 protected:
  // Runs each case on a fresh host and checks what it shows, copies, leaves and how it ends.
  template <std::size_t N>
  void Check(const FailureCase (&cases)[N]) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(c.name);
      FreshHost();
      Outcome run = RunSetup(c.args, {{"ARVOS_ANSWERS", c.answers}, {"ARVOS_FAULTS", c.faults}});
      auto worker = WorkerRows(run.trace);

      Steps boxes;
      for (const Box& b : c.boxes) boxes.push_back({"MessageBox", {kCaption, b.text, b.style, "0"}});
      EXPECT_TRUE(SameSteps(OfOp(worker, "MessageBox"), boxes)) << "boxes";
      EXPECT_EQ(OfOp(worker, "FileCopy").size(), static_cast<std::size_t>(c.fileCopies));
      EXPECT_EQ(Exists("ARVOS/DLL/OVANI.DLL"), c.moduleCopied);
      EXPECT_EQ(Exists("ARVOS/HELP/OVANI.HLP"), c.helpCopied);

      auto status = OfOp(worker, "ControlSetText");
      ASSERT_FALSE(status.empty());
      EXPECT_EQ(status.back().args[1], c.status);
      ASSERT_FALSE(worker.empty());
      EXPECT_EQ(worker.back().op, "MessagePost");
      EXPECT_EQ(worker.back().args, (std::vector<std::string>{worker.back().args[0], "0x1003", c.endFlag, "0"}));

      EXPECT_EQ(Names(Arvos({"shell", "classes", "--json"})), c.classes);
      EXPECT_EQ(ParseRecords(Arvos({"shell", "objects", "--json"})).size(), c.objects);

      // The folder opens only at the end of a run that went on; the dialog closes itself only
      // after an unattended success, and otherwise waits for its close request.
      const Lines& lines = run.transcript;
      bool wentOn = std::string(c.status) != kFailed;
      EXPECT_EQ(FindLine(lines, Containing("opened \"Ovani Folder\"")).has_value(), wentOn) << run.err;
      bool closesItself = !c.args.empty() && std::string(c.endFlag) == "1";
      const char* dismissal = closesItself ? "dismissed (1)" : "dismissed (2)";
      EXPECT_TRUE(FindLine(lines, Containing(std::string("dialog 6000 \"Ovani - Installation\" ") + dismissal)))
          << run.err;
      if (!closesItself) {
        EXPECT_TRUE(FindLine(lines, Containing("default: close request"))) << run.err;
      }
    }
  }
};

TEST_F(E2eInstallFailure, CopyingTheFiles) { Check(kDeployFailures); }

TEST_F(E2eInstallFailure, LoadingTheCopiedModule) { Check(kLoadFailures); }

TEST_F(E2eInstallFailure, RegisteringAndCreating) { Check(kShellFailures); }

struct WithoutCase {
  const char* name;
  const char* faults;        // refused to the worker thread only
  Steps worker;              // all the worker does
};

const WithoutCase kWithout[] = {
    {"no anchor", "WindowInitialize:worker=0",
     {{"WindowInitialize", {"0"}, "0"},
      {"ControlSetText", {"1007", kFailed}},
      {"MessagePost", {"*", "0x1003", "0", "0"}}}},
    {"no message queue: the anchor is released", "QueueCreate:worker=0",
     {{"WindowInitialize", {"0"}},
      {"QueueCreate", {"*", "0"}, "0"},
      {"ControlSetText", {"1007", kFailed}},
      {"WindowTerminate", {"*"}},
      {"MessagePost", {"*", "0x1003", "0", "0"}}}},
};

// Without its own anchor or queue the worker performs no step, shows nothing and reports the end.
TEST_F(E2eInstallFailure, WorkerWithoutItsAnchorOrQueueDoesNothing) {
  for (const WithoutCase& c : kWithout) {
    SCOPED_TRACE(c.name);
    FreshHost();
    Snapshot before = Take();
    Outcome run = RunSetup({"/USELIBPATH"}, {{"ARVOS_FAULTS", c.faults}});
    EXPECT_TRUE(SameSteps(WorkerRows(run.trace), c.worker)) << "install worker";
    ExpectSame(Take(), before);
    EXPECT_TRUE(FindLine(run.transcript, Containing("dialog 6000 \"Ovani - Installation\" dismissed (2)"))) << run.err;
  }
}

// A worker thread that cannot be started: the request ends at once with the end message, sent,
// which unlocks the dialog; nothing is shown and nothing installed.
TEST_F(E2eInstallFailure, WorkerThreadThatCannotStart) {
  Snapshot before = Take();
  Outcome run = RunSetup({"/USELIBPATH"}, {{"ARVOS_FAULTS", "ThreadStart=0"}});
  EXPECT_TRUE(WorkerRows(run.trace).empty());
  auto main = ThreadRows(run.trace, "main");
  auto request = Slice(
      main, [](const TraceRow& r) { return r.op == "ThreadStart"; },
      [](const TraceRow& r) { return r.op == "MessageSend"; });
  // The send is traced when it returns, after the dialog has handled it.
  EXPECT_TRUE(SameSteps(request, {{"ThreadStart", {"40000"}, "0"},
                                  {"PointerSet", {"*"}},
                                  {"ControlEnable", {"1", "1"}},
                                  {"ControlEnable", {"1001", "0"}},
                                  {"ControlSetText", {"1", "~Install"}},
                                  {"ControlEnable", {"2", "1"}},
                                  {"ControlWindow", {"*", "0x8002"}},
                                  {"MenuSetItemAttr", {"*", "0x8004", "1", "0x4000", "0x0"}},
                                  {"ControlWindow", {"*", "*"}},
                                  {"WindowSetFocus", {"*"}},
                                  {"MessageSend", {"*", "0x1003", "0", "0"}}}))
      << "request";
  EXPECT_TRUE(OfOp(main, "MessageBox").empty());
  ExpectSame(Take(), before);
  EXPECT_TRUE(FindLine(run.transcript, Containing("dialog 6000 \"Ovani - Installation\" dismissed (2)"))) << run.err;
}

}  // namespace
