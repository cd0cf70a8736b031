// Uninstallation by the real installer program, as a child process: after an installation
// (confirmed with the files deleted or kept, or declined), with nothing of the product left but
// its defaults, and with place records whose key names are or are not hexadecimal handles. The
// window thread's trace is compared with the sequence written out below as data; the host is
// compared with snapshots taken through the `arvos` command.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "boundary/shell.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

// The installer's caption, with its build date.
const std::string kCaption = Caption();
constexpr const char* kUninstallQuestion =
    "About to uninstall.  Be certain that all instances of the Calendar, Event, Place, Address Book, and Person "
    "objects are deleted before choosing Yes to continue.\n\nNote: You do not have to uninstall if you are upgrading "
    "to a newer version of Ovani.  See the README.TXT file for details.";

// The uninstallation up to the templates' removal; the alarm is asked to shut down first.
const Steps kConfirmedStart = {
    {"MessageBox", {kCaption, kUninstallQuestion, "YESNO|WARNING|DEFAULT2|MOVABLE", "0"}, "YES"},
    {"PointerSet", {"2"}},
    {"ShellQueryObject", {"<OVANI_ALARM>"}, "$alarm"},
    {"ShellSetObjectData", {"$alarm", "ALARM=SHUTDOWN"}},
    {"ControlSetText", {"1007", "Deleting Alarm object..."}},
    {"EventWait", {"2500"}},
    {"ControlSetText", {"1007", "Deleting Calendar, Event, Place, Address Book, and Person templates..."}},
};

// After the templates, up to the place objects.
const Steps kFolders = {
    {"EventWait", {"1250"}},
    {"ControlSetText", {"1007", "Deleting Calendar folders..."}},
    {"ShellQueryObject", {"<OVANI_EVENTSFOLDER>"}, "$events"},
    {"ShellDestroyObject", {"$events"}},
    {"EventWait", {"625"}},
    {"ShellQueryObject", {"<OVANI_CALENDAR>"}, "$calendar"},
    {"ShellDestroyObject", {"$calendar"}},
    {"ShellQueryObject", {"<OVANI_CALENDARTODO>"}, "$todo"},
    {"ShellDestroyObject", {"$todo"}},
    {"EventWait", {"625"}},
    {"ShellQueryObject", {"<OVANI_ADDRESSBOOK>"}, "$book"},
    {"ShellDestroyObject", {"$book"}},
    {"EventWait", {"625"}},
    {"ControlSetText", {"1007", "Deleting Place objects..."}},
};

// After the place objects: the alarm goes last of the objects, still the one asked to shut down.
const Steps kConfirmedEnd = {
    {"EventWait", {"1250"}},
    {"ShellQueryObject", {"<OVANI_PLACESFOLDER>"}, "$places"},
    {"ShellDestroyObject", {"$places"}},
    {"EventWait", {"625"}},
    {"ControlSetText", {"1007", "Deleting Calendar install folder..."}},
    {"ShellQueryObject", {"<OVANI_INSTALLFOLDER>"}, "$folder"},
    {"ShellDestroyObject", {"$folder"}},
    {"EventWait", {"625"}},
    {"ShellQueryObject", {"<OVANI_ALARM>"}, "$alarm"},
    {"ShellDestroyObject", {"$alarm"}},
    {"EventWait", {"625"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_PLACESFOLDER>", "-", "0"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_EVENTSFOLDER>", "-", "0"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_CALENDAR>", "-", "0"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_CALENDARTODO>", "-", "0"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_ADDRESSBOOK>", "-", "0"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_INSTALLFOLDER>", "-", "0"}},
    {"ProfileWriteData", {"ZL_Deskscape:Location", "<OVANI_ALARM>", "-", "0"}},
    {"ControlSetText", {"1007", "Deregistering Calendar classes..."}},
    {"ShellDeregisterClass", {"OvCalendar"}},
    {"ShellDeregisterClass", {"OvTransient"}},
    {"ShellDeregisterClass", {"OvEvent"}},
    {"ShellDeregisterClass", {"OvPlace"}},
    {"ShellDeregisterClass", {"OvTime"}},
    {"ShellDeregisterClass", {"OvAlarm"}},
    {"ShellDeregisterClass", {"OvAddressBook"}},
    {"ShellDeregisterClass", {"OvPerson"}},
    {"EventWait", {"625"}},
    {"ProfileWriteData", {"Ovani:Defaults", "-", "-", "0"}},
    {"PointerSet", {"1"}},
    // The dialog: success, the delete prompt (answered below), the buttons recomputed.
    {"ControlSetText", {"1007", "Successfully uninstalled."}},
};

// The delete prompt names the paths read from the fields when Uninstall was pressed; Yes
// deletes there, and a file that stays is named in one error box with its reason. Then the
// buttons follow what is left.
Steps DeletePrompt(const std::string& modulePath, const std::string& helpPath, bool yes, const std::string& left = "") {
  Steps steps = {
      {"MessageBox",
       {kCaption, "Successfully uninstalled.\r\rDo you want to delete " + modulePath + " and " + helpPath + "?",
        "YESNO|QUESTION|DEFAULT2|MOVABLE|APPLMODAL", "0"},
       yes ? "YES" : "NO"},
  };
  if (yes) {
    Append(&steps,
           {{"ModuleReplace", {modulePath, "-", "-"}}, {"FileDelete", {modulePath}}, {"FileDelete", {helpPath}}});
  }
  if (!left.empty()) {
    Append(&steps,
           {{"ControlSetText", {"1007", "Successfully uninstalled.  Not every file was deleted."}},
            {"MessageBox",
             {kCaption, "These files were not deleted:\r\r" + left, "OK|ERROR|DEFAULT1|MOVABLE|APPLMODAL", "0"}}});
  }
  Append(&steps, {{"ControlEnable", {"1001", "0"}}, {"ControlSetText", {"1", "~Install"}}});
  return steps;
}

constexpr const char* kModulePath = "C:\\ARVOS\\DLL\\OVANI.DLL";
constexpr const char* kHelpPath = "C:\\ARVOS\\HELP\\OVANI.HLP";

const Steps kDeclined = {
    {"MessageBox", {kCaption, kUninstallQuestion, "YESNO|WARNING|DEFAULT2|MOVABLE", "0"}, "NO"},
    {"ControlSetText", {"1007", ""}},
    {"ControlEnable", {"1001", "1"}},
    {"ControlSetText", {"1", "~Reinstall"}},
};

// A confirmed uninstallation: the templates destroyed with their keys deleted, the places named
// by the place records destroyed and the records deleted (when there are any), and the rest.
Steps ConfirmedSteps(const std::vector<std::string>& templates, const std::vector<std::string>& places,
                     bool placeRecords, const Steps& deletePromptAndButtons) {
  Steps steps = kConfirmedStart;
  for (const std::string& handle : templates) {
    steps.push_back({"ShellDestroyObject", {handle}});
    steps.push_back({"ProfileWriteData", {"ZL_Deskscape:Templates", "OvEvent:" + handle, "-", "0"}});
  }
  Append(&steps, kFolders);
  for (const std::string& handle : places) steps.push_back({"ShellDestroyObject", {handle}});
  if (placeRecords) steps.push_back({"ProfileWriteData", {"Ovani:PlaceHandles", "-", "-", "0"}});
  Append(&steps, kConfirmedEnd);
  Append(&steps, deletePromptAndButtons);
  return steps;
}

// The window thread's rows of the Uninstall command: from its question to the naming of button 1.
std::vector<TraceRow> UninstallRows(const std::vector<TraceRow>& trace) {
  return Slice(
      ThreadRows(trace, "main"),
      [](const TraceRow& r) {
        return r.op == "MessageBox" && r.args.size() > 1 && r.args[1].starts_with("About to uninstall");
      },
      [](const TraceRow& r) { return r.op == "ControlSetText" && !r.args.empty() && r.args[0] == "1"; });
}

// The handles the install worker got for the objects of a class, in creation order.
std::vector<std::string> Created(const std::vector<TraceRow>& trace, const std::string& className) {
  std::vector<std::string> handles;
  for (const TraceRow& row : OfOp(WorkerRows(trace), "ShellCreateObject"))
    if (row.args[0] == className) handles.push_back(row.result);
  return handles;
}

class E2eUninstall : public SetupProgram {};

struct AfterInstallCase {
  const char* name;
  const char* answers;
  bool confirmed;
  bool deleteAnswer;          // the answer to the delete prompt
  const char* modulePath;     // the paths the delete prompt names
  bool moduleGone, helpGone;  // the installed files are gone afterwards
  const char* faults = "";
  std::string left = "";      // the files the error box names as not deleted
};

const AfterInstallCase kAfterInstall[] = {
    {"confirmed, files deleted", "press:1001;yes;yes", true, true, kModulePath, true, true},
    {"confirmed, files kept (No)", "press:1001;yes;no", true, false, kModulePath, false, false},
    {"the module field changed first: the prompt names what the fields hold now, and a module that is not there "
     "is no failure",
     "type:1002:c:\\elsewhere;press:1001;yes;yes", true, true, "C:\\ELSEWHERE\\OVANI.DLL", false, true},
    {"the help file cannot be deleted (5)", "press:1001;yes;yes", true, true, kModulePath, true, false,
     "FileDelete:OVANI.HLP=5", std::string(kHelpPath) + " (in use or not permitted)"},
    {"neither file can be deleted (32, 87)", "press:1001;yes;yes", true, true, kModulePath, false, false,
     "FileDelete:OVANI.DLL=32;FileDelete:OVANI.HLP=87",
     std::string(kModulePath) + " (in use or not permitted)\r" + kHelpPath + " (return code 87)"},
    {"declined", "press:1001;no", false, false, kModulePath, false, false},
};

// A confirmed uninstallation returns the desktop, the classes and the profile to what they were
// before the installation; a declined one changes nothing.
TEST_F(E2eUninstall, AfterAnInstallation) {
  for (const AfterInstallCase& c : kAfterInstall) {
    SCOPED_TRACE(c.name);
    FreshHost();
    Snapshot before = Take();
    Outcome install = RunSetup({"/USELIBPATH"});
    Snapshot installed = Take();
    Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", c.answers}, {"ARVOS_FAULTS", c.faults}});

    Steps expected = c.confirmed ? ConfirmedSteps(Created(install.trace, "OvEvent"), Created(install.trace, "OvPlace"),
                                                  true, DeletePrompt(c.modulePath, kHelpPath, c.deleteAnswer, c.left))
                                 : kDeclined;
    EXPECT_TRUE(SameSteps(UninstallRows(run.trace), expected)) << "uninstall";
    ExpectSame(Take(), c.confirmed ? before : installed);
    EXPECT_EQ(Exists("ARVOS/DLL/OVANI.DLL"), !c.moduleGone);
    EXPECT_EQ(Exists("ARVOS/HELP/OVANI.HLP"), !c.helpGone);
  }
}

// Scripted answers wait for the dialog they name: at the real time scale the product
// information window stands first until its timer closes it, and the press meant for the
// installer dialog's Uninstall button is not spent on it.
TEST_F(E2eUninstall, ScriptedAnswersWaitForTheProductInformationToGo) {
  RunSetup({"/USELIBPATH"});
  Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;no"}, {"ARVOS_TIMESCALE", "1"}});
  EXPECT_TRUE(FindLine(run.transcript, Containing("dialog 6001 \"Ovani - Product Information\" shown"))) << run.err;
  EXPECT_FALSE(FindLine(run.transcript, Containing("could not be done"))) << run.err;
  EXPECT_TRUE(FindLine(run.transcript, Containing("About to uninstall."))) << run.err;
}

// With only the product's defaults left, every step still runs and every pause is taken; no
// place record means no place destroyed and no record deleted; the delete prompt ends it, and
// files that are not there are where the user wanted them: no error.
TEST_F(E2eUninstall, WithNothingLeftButTheDefaults) {
  Snapshot fresh = Take();
  Arvos({"profile", "set", "Ovani:Defaults", "Version", "3.0m"});
  Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}});

  EXPECT_TRUE(SameSteps(UninstallRows(run.trace),
                        ConfirmedSteps({}, {}, false, DeletePrompt(kModulePath, kHelpPath, true))))
      << "uninstall";
  ExpectSame(Take(), fresh);
}

// A damaged profile whose product folder lies inside itself: the uninstallation walks it once,
// says so, and ends as usual with the product gone.
TEST_F(E2eUninstall, AFolderInsideItself) {
  Snapshot before = Take();
  RunSetup({"/USELIBPATH"});
  ObjectHandle events = ShellQueryObject("<OVANI_EVENTSFOLDER>");
  ASSERT_NE(events, 0u);
  std::string sql = "UPDATE shell_objects SET location = handle WHERE handle = " + std::to_string(events);
  ASSERT_TRUE(arvos::TheHost().Db().Exec(sql.c_str()));
  arvos::ResetHost();

  Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}});
  EXPECT_NE(run.err.find("object " + std::to_string(events) + " lies inside itself"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Successfully uninstalled."), std::string::npos) << run.err;
  ExpectSame(Take(), before);
}

std::string Hex(ObjectHandle handle) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(handle));
  return text;
}

struct PlaceKeyCase {
  const char* name;
  std::string (*keyName)(const std::string& hexHandle);
  bool destroys;
};

const PlaceKeyCase kPlaceKeys[] = {
    {"not hexadecimal", [](const std::string&) { return std::string("zz"); }, false},
    {"upper-case hexadecimal", [](const std::string& h) { return h; }, true},
    {"lower-case hexadecimal",
     [](const std::string& h) {
       std::string lower;
       for (char c : h) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
       return lower;
     },
     true},
    {"with a 0x prefix", [](const std::string& h) { return "0x" + h; }, true},
    {"after blanks", [](const std::string& h) { return "  " + h; }, true},
    {"followed by other characters", [](const std::string& h) { return h + "zz"; }, true},
    {"after a letter that is no digit", [](const std::string& h) { return "g" + h; }, false},
};

// Each place record names an object of its own by its key; only a key that begins with a
// hexadecimal number destroys one, and the records go in any case.
TEST_F(E2eUninstall, PlaceRecordsDestroyOnlyWhatTheirKeysName) {
  std::vector<std::string> destroyed;
  for (const PlaceKeyCase& c : kPlaceKeys) {
    std::string title = std::string("Victim ") + c.name;
    ObjectHandle victim = ShellCreateObject("DSFolder", title.c_str(), "", "<DS_DESKTOP>", kFailIfExists);
    ASSERT_NE(victim, 0u) << c.name;
    Arvos({"profile", "set", "Ovani:PlaceHandles", c.keyName(Hex(victim)), c.name});
    if (c.destroys) destroyed.push_back(std::to_string(victim));
  }
  Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;no"}});

  EXPECT_TRUE(SameSteps(UninstallRows(run.trace),
                        ConfirmedSteps({}, destroyed, true, DeletePrompt(kModulePath, kHelpPath, false))))
      << "uninstall";
  std::string objects = Take().objects;
  for (const PlaceKeyCase& c : kPlaceKeys) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(objects.find(std::string("\"Victim ") + c.name + "\"") == std::string::npos, c.destroys);
  }
  EXPECT_EQ(Arvos({"profile", "dump", "--json"}).find("Ovani:PlaceHandles"), std::string::npos);
}

}  // namespace
