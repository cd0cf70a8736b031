// Installation by the real installer program, as a child process on a fresh host: a first
// unattended installation (what the desktop, the classes and the target folders hold after it,
// and the install worker's trace against the sequence written out below as data), repeated
// installations that converge instead of piling up, and the interactive question and result.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arvos/database.h"
#include "boundary/shell.h"
#include "tests/support/setup_program.h"
#include "tests/support/lock_holder.h"
#include "tests/support/scratch_disk.h"

namespace {

using namespace testing_support;

// The installer's caption, with its build date.
const std::string kCaption = Caption();
constexpr const char* kFullModulePath = "C:\\ARVOS\\DLL\\OVANI.DLL";

// What one run of the install worker is expected to do: where it installs, the module name in
// effect after the load check, and how it ends.
struct WorkerPlan {
  std::string module;                        // "OVANI" or the full target module path
  std::string modulePath = kFullModulePath;  // the full target module path
  std::string helpPath = "C:\\ARVOS\\HELP\\OVANI.HLP";
  bool moduleThere = false;  // a module at the target already: replaced, not copied
  bool unattended = true;    // ends with a pause, not with the result box
};

// The install worker's steps on a host where nothing fails, in order. {S} is the installer's
// folder, {T} and {H} the full target paths, {M} the module name in effect.
const Steps kWorkerStart = {
    {"WindowInitialize", {"0"}},
    {"QueueCreate", {"*", "0"}},
    {"QueueExcludeFromShutdown", {"*"}},
    {"ControlSetText", {"1007", "Copying {S}OVANI.DLL and {S}OVANI.HLP..."}},
    {"EventWait", {"312"}},
};

const Steps kCopyModule = {
    {"ModuleReplace", {"{T}", "{S}OVANI.DLL", "-"}, "2"},
    {"FileCopy", {"{S}OVANI.DLL", "{T}", "1"}, "0"},
};

const Steps kReplaceModule = {
    {"ModuleReplace", {"{T}", "{S}OVANI.DLL", "-"}, "0"},
};

const Steps kWorkerBody = {
    {"FileCopy", {"{S}OVANI.HLP", "{H}", "1"}, "0"},
    // The load check always loads the full path, whatever module name follows.
    {"ControlSetText", {"1007", "Loading {T}..."}},
    {"ModuleLoad", {"{T}"}, "0"},
    {"ModuleFree", {"*"}},
    {"ControlSetText", {"1007", "Registering Calendar, Address Book..."}},
    {"ShellRegisterClass", {"OvCalendar", "{M}"}, "1"},
    {"ShellRegisterClass", {"OvAddressBook", "{M}"}, "1"},
    // The two classes just registered make the product count as installed.
    {"ControlSetText", {"1007", "Preparing to register Calendar classes..."}},
    {"ShellDeregisterClass", {"OvCalendar"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvTransient"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvEvent"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvPlace"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvTime"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvAlarm"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvAddressBook"}},
    {"EventWait", {"312"}},
    {"ShellDeregisterClass", {"OvPerson"}},
    {"EventWait", {"312"}},
    {"ControlSetText", {"1007", "Creating Calendar folders..."}},
    {"ShellCreateObject",
     {"DSFolder", "Ovani Folder", "ICONVIEWPOS=25 25 50 50;OBJECTID=<OVANI_INSTALLFOLDER>", "<DS_DESKTOP>", "2"},
     "$folder"},
    {"ShellCreateObject",
     {"DSFolder", "Places", "ICONVIEWPOS=40 10 50 40;OBJECTID=<OVANI_PLACESFOLDER>", "<OVANI_INSTALLFOLDER>", "2"}},
    {"ShellCreateObject",
     {"DSFolder", "Event Templates", "ICONVIEWPOS=45 20 50 40;OBJECTID=<OVANI_EVENTSFOLDER>", "<OVANI_INSTALLFOLDER>",
      "2"}},
    {"ControlSetText", {"1007", "Registering Alarm and Time classes..."}},
    {"EventWait", {"1250"}},
    {"ShellRegisterClass", {"OvTime", "{M}"}, "1"},
    {"ShellRegisterClass", {"OvAlarm", "{M}"}, "1"},
    {"ShellCreateObject", {"OvAlarm", "Ovani.ALM", "OBJECTID=<OVANI_ALARM>", "<DS_DESKTOP>", "2"}},
    {"ControlSetText", {"1007", "Registering Place class..."}},
    {"ShellRegisterClass", {"OvPlace", "{M}"}, "1"},
    {"ControlSetText", {"1007", "Creating Places..."}},
    {"EventWait", {"1250"}},
    {"ShellCreateObject",
     {"OvPlace", "Favorite Place", "ICONRESOURCE=4 {M};MAKEDEFAULT=YES", "<OVANI_PLACESFOLDER>", "2"}},
    // The place with icon 20 has no title of the catalogue's: its title is the installer's choice.
    {"ShellCreateObject", {"OvPlace", "*", "ICONRESOURCE=20 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Office", "ICONRESOURCE=12 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Home", "ICONRESOURCE=8 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Classroom", "ICONRESOURCE=13 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Restaurant", "ICONRESOURCE=9 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Vacation Spot", "ICONRESOURCE=11 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Tourist Spot", "ICONRESOURCE=10 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Doctor's Office", "ICONRESOURCE=14 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ShellCreateObject", {"OvPlace", "Place", "ICONRESOURCE=4 {M};", "<OVANI_PLACESFOLDER>", "2"}},
    {"ControlSetText", {"1007", "Registering and creating Events..."}},
    {"ShellRegisterClass", {"OvEvent", "{M}"}, "1"},
    {"EventWait", {"1250"}},
    {"ShellCreateObject",
     {"OvEvent", "Lunch", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=13:00;PLACE=Restaurant;", "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Morning Meeting", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=10:00;PLACE=Office;ALARM=ON;",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Afternoon Meeting", "TEMPLATE=YES;STARTTIME=13:00;ENDTIME=14:00;PLACE=Office;ALARM=ON;",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Vacation", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=17:00;PLACE=Vacation Spot;PERSONAL=YES;",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Seminar", "TEMPLATE=YES;STARTTIME=13:00;ENDTIME=17:00;PLACE=Classroom;", "<OVANI_EVENTSFOLDER>",
      "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Chores", "TEMPLATE=YES;STARTTIME=19:00;ENDTIME=21:00;PLACE=Home;", "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Travel", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=15:00;PLACE=None;ICONRESOURCE=15 {M};",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Conference Call", "TEMPLATE=YES;STARTTIME=8:30;ENDTIME=9:30;PLACE=Office;ICONRESOURCE=16 {M};",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Urgent!", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=12:00;PLACE=None;ALARM=ON;ICONRESOURCE=18 {M};",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Reminder",
      "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=9:00;PLACE=None;ALARM=ON;PERSONAL=YES;ICONRESOURCE=23 {M};",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Special", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=12:00;PLACE=None;ICONRESOURCE=17 {M};",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "Medical\r\nAppointment", "TEMPLATE=YES;STARTTIME=10:00;ENDTIME=11:00;PLACE=Doctor's Office;",
      "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "To-do\r\n(High Priority)", "TEMPLATE=YES;PRIORITY=1;STARTTIME=9:00", "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "To-do\r\n(Medium-high Priority)", "TEMPLATE=YES;PRIORITY=2;STARTTIME=9:00", "<OVANI_EVENTSFOLDER>",
      "2"}},
    {"ShellCreateObject",
     {"OvEvent", "To-do\r\n(Medium Priority)", "TEMPLATE=YES;PRIORITY=3;STARTTIME=9:00", "<OVANI_EVENTSFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvEvent", "To-do\r\n(Low Priority)", "TEMPLATE=YES;PRIORITY=4;STARTTIME=9:00", "<OVANI_EVENTSFOLDER>", "2"}},
    {"ControlSetText", {"1007", "Registering and creating Calendar..."}},
    {"ShellRegisterClass", {"OvCalendar", "{M}"}, "1"},
    {"EventWait", {"1250"}},
    {"ShellCreateObject", {"OvCalendar", "Ovani", "OBJECTID=<OVANI_CALENDAR>", "<OVANI_INSTALLFOLDER>", "2"}},
    {"ShellCreateObject",
     {"OvCalendar", "Ovani\r\nTo-Do List", "DEFAULTVIEW=TODO;OBJECTID=<OVANI_CALENDARTODO>", "<OVANI_INSTALLFOLDER>",
      "2"}},
    {"ControlSetText", {"1007", "Registering Address Book and Person class..."}},
    {"EventWait", {"1250"}},
    {"ShellRegisterClass", {"OvPerson", "{M}"}, "1"},
    {"ShellRegisterClass", {"OvAddressBook", "{M}"}, "1"},
    {"ControlSetText", {"1007", "Creating Address Book..."}},
    {"EventWait", {"1250"}},
    {"ShellCreateObject",
     {"OvAddressBook", "Address Book", "ALWAYSSORT=YES;OBJECTID=<OVANI_ADDRESSBOOK>", "<OVANI_INSTALLFOLDER>", "2"}},
    {"ControlSetText", {"1007", "Successfully installed."}},
    {"ShellSetObjectData", {"$folder", "ICONRESOURCE=19 {M};"}},
};

const Steps kUnattendedResult = {{"EventWait", {"2500"}}};

const Steps kInteractiveResult = {
    {"MessageBox", {kCaption, "Calendar successfully installed.", "OK|INFORMATION|DEFAULT1|MOVABLE", "0"}, "OK"},
};

// The folder opens after the pause or the box; the end message is the very last act.
const Steps kWorkerEnd = {
    {"ShellSetObjectData", {"$folder", "OPEN=DEFAULT"}},
    {"QueueDestroy", {"*"}},
    {"WindowTerminate", {"*"}},
    {"MessagePost", {"*", "0x1003", "1", "0"}},
};

Steps WorkerSteps(const WorkerPlan& plan) {
  Steps steps = kWorkerStart;
  Append(&steps, plan.moduleThere ? kReplaceModule : kCopyModule);
  Append(&steps, kWorkerBody);
  Append(&steps, plan.unattended ? kUnattendedResult : kInteractiveResult);
  Append(&steps, kWorkerEnd);
  return Fill(steps, {{"{S}", SourceFolder()}, {"{T}", plan.modulePath}, {"{H}", plan.helpPath}, {"{M}", plan.module}});
}

// The desktop after an installation, as `arvos shell objects` lists it: class, title (line
// breaks as the command shows them), object id and location.
const Steps kInstalledObjects = {
    {"DSFolder", {"Desktop", "<DS_DESKTOP>", "null"}},
    {"DSFolder", {"Ovani Folder", "<OVANI_INSTALLFOLDER>", "<DS_DESKTOP>"}},
    {"DSFolder", {"Places", "<OVANI_PLACESFOLDER>", "<OVANI_INSTALLFOLDER>"}},
    {"DSFolder", {"Event Templates", "<OVANI_EVENTSFOLDER>", "<OVANI_INSTALLFOLDER>"}},
    {"OvAlarm", {"Ovani.ALM", "<OVANI_ALARM>", "<DS_DESKTOP>"}},
    {"OvPlace", {"Favorite Place", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"*", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Office", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Home", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Classroom", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Restaurant", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Vacation Spot", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Tourist Spot", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Doctor's Office", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvPlace", {"Place", "null", "<OVANI_PLACESFOLDER>"}},
    {"OvEvent", {"Lunch", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Morning Meeting", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Afternoon Meeting", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Vacation", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Seminar", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Chores", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Travel", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Conference Call", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Urgent!", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Reminder", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Special", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"Medical\r\nAppointment", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"To-do\r\n(High Priority)", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"To-do\r\n(Medium-high Priority)", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"To-do\r\n(Medium Priority)", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvEvent", {"To-do\r\n(Low Priority)", "null", "<OVANI_EVENTSFOLDER>"}},
    {"OvCalendar", {"Ovani", "<OVANI_CALENDAR>", "<OVANI_INSTALLFOLDER>"}},
    {"OvCalendar", {"Ovani\r\nTo-Do List", "<OVANI_CALENDARTODO>", "<OVANI_INSTALLFOLDER>"}},
    {"OvAddressBook", {"Address Book", "<OVANI_ADDRESSBOOK>", "<OVANI_INSTALLFOLDER>"}},
};

// The shell's classes after an installation: the desktop's own folder class and the seven
// classes the installer registers (never OvTransient), each from `module`.
std::set<std::string> InstalledClasses(const std::string& module) {
  std::set<std::string> classes{"DSFolder="};
  for (const char* name : {"OvCalendar", "OvEvent", "OvPlace", "OvTime", "OvAlarm", "OvAddressBook", "OvPerson"})
    classes.insert(std::string(name) + "=" + module);
  return classes;
}

// An objects listing with every icon setup's module name changed from "OVANI" to `module`.
std::string WithModule(std::string objectsJson, const std::string& module) {
  std::string json;
  for (char c : module) (c == '\\' ? json += "\\\\" : json += c);
  for (const char* end : {";", "\""}) {
    std::string from = std::string(" OVANI") + end, to = " " + json + end;
    for (std::size_t at = 0; (at = objectsJson.find(from, at)) != std::string::npos; at += to.size())
      objectsJson.replace(at, from.size(), to);
  }
  return objectsJson;
}

class E2eInstall : public SetupProgram {};

struct FirstInstallCase {
  const char* name;
  std::vector<std::string> args;
  std::string module;  // the module name the classes and icon setups are given
};

const FirstInstallCase kFirstInstalls[] = {
    {"/USELIBPATH: classes from the bare module name", {"/USELIBPATH"}, "OVANI"},
    {"a directory in lower case: classes from the full, upper-cased path", {"c:\\arvos\\dll"}, kFullModulePath},
};

TEST_F(E2eInstall, FirstUnattendedInstallationLeavesTheCatalogueAndNothingElse) {
  for (const FirstInstallCase& c : kFirstInstalls) {
    SCOPED_TRACE(c.name);
    FreshHost();
    Outcome run = RunSetup(c.args);
    EXPECT_TRUE(SameSteps(WorkerRows(run.trace), WorkerSteps({.module = c.module}))) << "install worker";

    Snapshot after = Take();
    EXPECT_TRUE(SameSteps(ObjectRows(after.objects), kInstalledObjects)) << "desktop objects";
    EXPECT_EQ(ClassSet(after.classes), InstalledClasses(c.module));
    EXPECT_EQ(ReadFile(DriveC("ARVOS/DLL/OVANI.DLL")), SourceFile("OVANI.DLL"));
    EXPECT_EQ(ReadFile(DriveC("ARVOS/HELP/OVANI.HLP")), SourceFile("OVANI.HLP"));

    // The folder opened, and the dialog closed itself after the unattended success.
    const Lines& lines = run.transcript;
    EXPECT_TRUE(FindLine(lines, Containing("opened \"Ovani Folder\""))) << run.err;
    EXPECT_TRUE(FindLine(lines, Containing("dialog 6000 \"Ovani - Installation\" dismissed (1)"))) << run.err;
  }
}

// The programs of the processes this one adopted as their parent ended, running or ended and
// not yet collected, by name; each is then ended and collected.
std::vector<std::string> CollectAdopted() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state parent ...": the name may hold spaces and parentheses.
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != ::getpid()) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(line));
    names.push_back(line.substr(open + 1, close - open - 1));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return names;
}

// Nothing the installer started outlives it: the module trials' server, started at the first
// module load, has ended and been collected when the installer's process ends. This process
// adopts what the installer leaves behind, so a server still running, or ended but collected by
// nobody, is found here.
TEST_F(E2eInstall, NothingOfTheInstallerOutlivesIt) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Outcome run = RunSetup({"/USELIBPATH"});
  const std::vector<std::string> left = CollectAdopted();
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FindLine(run.transcript, Containing("Successfully installed."))) << run.err;
  EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
}

// The installer closes the database when it ends: profile.db alone, copied before anything else
// opens it and without its journal, holds the whole installation.
TEST_F(E2eInstall, ProfileFileAloneHoldsTheInstallation) {
  RunSetup({"/USELIBPATH"});
  const std::string installed = host_;
  FreshHost();
  std::filesystem::copy_file(installed + "/profile.db", host_ + "/profile.db",
                             std::filesystem::copy_options::overwrite_existing);
  Snapshot copy = Take();
  SetSetting("ARVOS_ROOT", installed);
  Snapshot original = Take();
  EXPECT_TRUE(SameSteps(ObjectRows(copy.objects), kInstalledObjects)) << "desktop objects of the copy";
  ExpectSame(copy, original);
}

// Another program holding the profile's write lock does not hold the installer up: it starts,
// finds the installation and shows its dialog without waiting for the lock.
TEST_F(E2eInstall, StartsAtOnceWhileAnotherProgramHoldsTheProfileLock) {
  RunSetup({"/USELIBPATH"});
  testing_support::LockHolder holder(host_ + "/profile.db");
  ASSERT_TRUE(holder.Held());
  const auto started = std::chrono::steady_clock::now();
  Outcome run = RunSetup({});
  EXPECT_LT(std::chrono::steady_clock::now() - started, arvos::kLockWait) << "the start waited for the lock";
  std::string installButton = "(none)";
  for (const TraceRow& row : OfOp(ThreadRows(run.trace, "main"), "ControlSetText"))
    if (row.args[0] == "1") installButton = row.args[1];
  EXPECT_EQ(installButton, "~Reinstall");
  EXPECT_TRUE(FindLine(run.transcript, Containing("dialog 6000 \"Ovani - Installation\""))) << run.err;
}

// A host root that cannot be written: the installer still finds the installation, since reading
// works, and the host says once, naming the root, that it is not writable.
TEST_F(E2eInstall, ReadOnlyRootStillShowsTheInstallation) {
  const std::string folder = root_ + "/readonly";
  testing_support::ScratchDisk disk(folder, 16 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
  host_ = folder;
  SetSetting("ARVOS_ROOT", host_);
  RunSetup({"/USELIBPATH"});
  ASSERT_EQ(disk.MakeReadOnly(), "");

  Outcome run = RunSetup({});
  std::string installButton = "(none)";
  for (const TraceRow& row : OfOp(ThreadRows(run.trace, "main"), "ControlSetText"))
    if (row.args[0] == "1") installButton = row.args[1];
  EXPECT_EQ(installButton, "~Reinstall");
  const Lines& lines = run.transcript;
  const auto said = FindLine(lines, Containing("the host root " + folder + " is not writable"));
  EXPECT_TRUE(said) << run.err;
  EXPECT_FALSE(FindLine(lines, Containing("the host root"), said ? *said + 1 : 0)) << "said more than once:\n"
                                                                                   << run.err;
  EXPECT_FALSE(FindLine(lines, Containing("readonly database"))) << run.err;
}

struct ReinstallCase {
  const char* name;
  const char* first;
  const char* second;
  std::string module;  // the module name of the second installation
};

const ReinstallCase kReinstalls[] = {
    {"the same options again", "/USELIBPATH", "/USELIBPATH", "OVANI"},
    {"the full path after /USELIBPATH", "/USELIBPATH", "C:\\ARVOS\\DLL", kFullModulePath},
};

// A second installation finds every object again: the same handles, nothing doubled, only the
// module name in the icon setups and the classes follow the new options.
TEST_F(E2eInstall, ReinstallationConverges) {
  for (const ReinstallCase& c : kReinstalls) {
    SCOPED_TRACE(c.name);
    FreshHost();
    RunSetup({c.first});
    Snapshot first = Take();
    Outcome second = RunSetup({c.second});
    EXPECT_TRUE(SameSteps(WorkerRows(second.trace), WorkerSteps({.module = c.module, .moduleThere = true})))
        << "reinstall worker";

    Snapshot after = Take();
    EXPECT_EQ(after.objects, WithModule(first.objects, c.module));
    EXPECT_EQ(ClassSet(after.classes), InstalledClasses(c.module));
    EXPECT_EQ(after.profile, first.profile);
  }
}

// What the user removed or changed between two installations is put back in its folder; every
// other object keeps its handle.
TEST_F(E2eInstall, ReinstallationRestoresRemovedAndChangedObjects) {
  RunSetup({"/USELIBPATH"});
  auto key = [](JsonRecord& o) { return o["class"] + "|" + o["title"] + "|" + o["location"]; };
  std::map<std::string, std::string> before;
  for (JsonRecord& o : ParseRecords(Take().objects)) before[key(o)] = o["handle"];
  const std::string office = "OvPlace|Office|<OVANI_PLACESFOLDER>", lunch = "OvEvent|Lunch|<OVANI_EVENTSFOLDER>",
                    book = "OvAddressBook|Address Book|<OVANI_INSTALLFOLDER>";
  ASSERT_TRUE(before.count(office) && before.count(lunch) && before.count(book));
  ASSERT_TRUE(ShellDestroyObject(static_cast<ObjectHandle>(std::stoul(before[office]))));
  ASSERT_TRUE(ShellDestroyObject(static_cast<ObjectHandle>(std::stoul(before[lunch]))));
  ASSERT_TRUE(ShellSetObjectData(static_cast<ObjectHandle>(std::stoul(before[book])), "ALWAYSSORT=NO"));

  RunSetup({"/USELIBPATH"});
  std::map<std::string, JsonRecord> after;
  for (JsonRecord& o : ParseRecords(Take().objects))
    EXPECT_TRUE(after.emplace(key(o), o).second) << "doubled: " << key(o);
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, handle] : before) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.count(name));
    if (name != office && name != lunch) {
      EXPECT_EQ(after[name]["handle"], handle);
    }
  }
  EXPECT_NE(after[book]["setup"].find("ALWAYSSORT=YES"), std::string::npos) << after[book]["setup"];
}

struct InteractiveCase {
  const char* name;
  bool installedBefore;
  const char* moduleDir;   // typed into field 1002
  const char* question;    // {S}: the installer's folder
  const char* modulePath;  // the full target module path it leads to
};

const InteractiveCase kInteractiveInstalls[] = {
    {"not installed: the install question", false, "c:\\ovani\\dll",
     "About to install Ovani.\r\r{S}OVANI.DLL will be copied to C:\\OVANI\\DLL and {S}OVANI.HLP will be copied to "
     "C:\\OVANI\\HELP.\r\rContinue?",
     "C:\\OVANI\\DLL\\OVANI.DLL"},
    {"installed: the reinstall question", true, "c:\\ovani\\dll",
     "About to reinstall Ovani.\r\r{S}OVANI.DLL will be copied to C:\\OVANI\\DLL and {S}OVANI.HLP will be copied "
     "to C:\\OVANI\\HELP.\r\rContinue?",
     "C:\\OVANI\\DLL\\OVANI.DLL"},
    {"the root of a drive: no second separator", false, "c:\\",
     "About to install Ovani.\r\r{S}OVANI.DLL will be copied to C:\\ and {S}OVANI.HLP will be copied to "
     "C:\\OVANI\\HELP.\r\rContinue?",
     "C:\\OVANI.DLL"},
};

// Install pressed, the question answered Yes: the question names the sources as files and the
// typed targets as upper-cased directories; the result box comes before the folder opens, and
// the dialog stays open afterwards.
TEST_F(E2eInstall, InteractiveInstallationAsksThenReports) {
  for (const InteractiveCase& c : kInteractiveInstalls) {
    SCOPED_TRACE(c.name);
    FreshHost();
    std::filesystem::create_directories(DriveC("OVANI/DLL"));
    std::filesystem::create_directories(DriveC("OVANI/HELP"));
    if (c.installedBefore) RunSetup({c.moduleDir, "c:\\ovani\\help"});
    std::string answers = std::string("type:1002:") + c.moduleDir + ";type:1003:c:\\ovani\\help;press:1;yes;ok";
    Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", answers}});

    Steps question =
        Fill({{"MessageBox", {kCaption, c.question, "YESNO|QUESTION|DEFAULT1|MOVABLE|APPLMODAL", "0"}, "YES"}},
             {{"{S}", SourceFolder()}});
    EXPECT_TRUE(SameSteps(OfOp(ThreadRows(run.trace, "main"), "MessageBox"), question)) << "question";
    const WorkerPlan plan{.module = c.modulePath,
                          .modulePath = c.modulePath,
                          .helpPath = "C:\\OVANI\\HELP\\OVANI.HLP",
                          .moduleThere = c.installedBefore,
                          .unattended = false};
    EXPECT_TRUE(SameSteps(WorkerRows(run.trace), WorkerSteps(plan))) << "install worker";

    const Lines& lines = run.transcript;
    auto box = FindLine(lines, Containing("information: \"Calendar successfully installed.\" [OK*]"));
    auto answered = FindLine(lines, Containing("box answered OK"), box.value_or(0));
    auto opened = FindLine(lines, Containing("opened \"Ovani Folder\""));
    EXPECT_TRUE(box) << run.err;
    EXPECT_TRUE(box && answered && *answered > *box) << run.err;
    EXPECT_TRUE(answered && opened && *opened > *answered) << run.err;
    EXPECT_TRUE(FindLine(lines, Containing("dialog 6000 \"Ovani - Installation\" dismissed (2)"), opened.value_or(0)))
        << run.err;
    auto buttonTexts = OfOp(ThreadRows(run.trace, "main"), "ControlSetText");
    std::erase_if(buttonTexts, [](const TraceRow& r) { return r.args[0] != "1"; });
    ASSERT_FALSE(buttonTexts.empty());
    EXPECT_EQ(buttonTexts.back().args[1], "~Reinstall");
  }
}

// No to the question: the worker never starts, no button is disabled, the status line stays
// empty, and the host is as it was.
TEST_F(E2eInstall, DecliningTheQuestionInstallsNothing) {
  Snapshot before = Take();
  Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "press:1;no"}});
  ExpectSame(Take(), before);
  EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL"));
  EXPECT_FALSE(Exists("ARVOS/HELP/OVANI.HLP"));

  auto main = ThreadRows(run.trace, "main");
  EXPECT_TRUE(WorkerRows(run.trace).empty());
  EXPECT_TRUE(SameSteps(OfOp(main, "MessagePost"),
                        {{"MessagePost", {"*", "0x1001", "0", "0"}}, {"MessagePost", {"*", "0x1003", "0", "0"}}}))
      << "posts";
  for (const TraceRow& row : OfOp(main, "ControlEnable"))
    if (row.args[0] == "1" || row.args[0] == "2") {
      EXPECT_EQ(row.args[1], "1") << "button " << row.args[0];
    }
  auto status = OfOp(main, "ControlSetText");
  std::erase_if(status, [](const TraceRow& r) { return r.args[0] != "1007"; });
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back().args[1], "");
}

}  // namespace
