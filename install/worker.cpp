/*
 * Carries out an installation from start to end on a thread with its own anchor and queue. One
 * WorkerRun passes through all the steps: `going` decides whether a step still acts, `errors`
 * collects failures, and `moduleName` is the name under which classes are registered and icons are
 * found. The steps depend on their order, since files must be in place before classes are
 * registered, and folders must exist before the objects placed in them. After a stop the later
 * steps are still called but skip their work, so Result and End are reached in every case.
 */
#include "install/worker.h"

#include <cstdio>
#include <cstring>

#include "dialogs/ids.h"
#include "install/catalogue.h"
#include "install/deploy.h"
#include "removal/detection.h"
#include "startup/catalogue.h"
#include "startup/paths.h"
#include "startup/services.h"
#include "startup/state.h"

namespace {

namespace box = arvos::window::box;

// The worker's own texts for its later steps.
constexpr const char* kStatusEvents = "Registering and creating Events...";
constexpr const char* kAskEvent = "Unable to register Event class.  Continue?";
constexpr const char* kStatusCalendar = "Registering and creating Calendar...";
constexpr const char* kAskCalendarClass = "Unable to register Calendar class.  Continue?";
constexpr const char* kAskCalendar = "Unable to create Calendar.  Continue?";
constexpr const char* kStatusPerson = "Registering Address Book and Person class...";
constexpr const char* kAskPerson = "Unable to register Address Book and Person class.  Continue?";
constexpr const char* kStatusAddressBook = "Creating Address Book...";
constexpr const char* kStatusSucceeded = "Successfully installed.";
constexpr const char* kStatusWithErrors = "Installed with error(s).";
constexpr const char* kStatusFailed = "Installation did not succeed.";
constexpr const char* kBoxSucceeded = "Calendar successfully installed.";
constexpr const char* kBoxWithErrors = "Installed with %u error(s).";

constexpr std::uint32_t kFirstPlaceObject = 5;
constexpr std::uint32_t kFirstTemplateObject = 15;
constexpr std::uint32_t kCalendarObject = 31;
constexpr std::uint32_t kTodoObject = 32;
constexpr std::uint32_t kAddressBookObject = 33;
constexpr std::uint32_t kAlarmObject = 4;

struct WorkerRun {
  // Failures so far, including those after which the user chose to continue.
  std::uint32_t errors = 0;
  // Once false, the remaining installation steps do nothing and Result reports failure.
  bool going = true;
  // The full target path at first; CopyAndCheck may change it to the bare library name.
  char moduleName[kDirectorySize] = "";
  // Kept from object 1, so that Result can set the folder's icon and open it.
  ObjectHandle installFolder = 0;
  AnchorHandle anchor = 0;
  QueueHandle queue = 0;
  WindowHandle dialog = 0;
};

void Status(const WorkerRun& run, const char* text) { ControlSetText(run.dialog, kStatusLine, text); }

void StatusMessage(const WorkerRun& run, std::uint32_t messageId) { Status(run, CatalogueText(messageId)); }

// Counts an error whatever the answer is, so a run continued with Yes can no longer end as a full
// success. No is the default button, and any answer but Yes stops the run.
void AskToContinue(WorkerRun& run, const char* question) {
  std::uint32_t style = box::kYesNo | box::kIconError | box::kDefault2 | box::kMovable;
  run.going = MessageBox(kDesktop, run.dialog, question, CatalogueText(kMsgInstallerCaption), 0, style) ==
              arvos::window::kAnswerYes;
  ++run.errors;
}

bool Register(const WorkerRun& run, const char* className) { return ShellRegisterClass(className, run.moduleName); }

// The update flag lets a reinstallation refresh an object that already exists. A nonzero
// titleMessage takes precedence over `title`, which is null for the three folders.
ObjectHandle CreateObject(const WorkerRun& run, const CatalogueObject& object) {
  const char* title = object.titleMessage ? CatalogueText(object.titleMessage) : object.title;
  char setup[512];
  ExpandObjectSetup(&object, run.moduleName, setup, sizeof setup);
  return ShellCreateObject(object.className, title, setup, object.location, kUpdateIfExists);
}

// Gives 0 both for a number outside the catalogue and for an object the shell did not create;
// callers treat the two alike.
ObjectHandle Create(const WorkerRun& run, std::uint32_t number) {
  CatalogueObject object{};
  return CatalogueObjectAt(number, &object) ? CreateObject(run, object) : 0;
}

// A creation that the run asks no question about still counts as an error when it fails, so
// that an installation missing its folders, places or templates is not reported as a success.
ObjectHandle Counted(WorkerRun& run, ObjectHandle handle) {
  if (!handle) ++run.errors;
  return handle;
}

// Step 1: the worker's own anchor and queue, left out of the shutdown request.
void Start(WorkerRun& run) {
  // Set before anything can fail: the failure line and the end message both need the dialog.
  run.dialog = InstallerState.workerDialog;
  run.anchor = WindowInitialize(0);
  if (run.anchor) run.queue = QueueCreate(run.anchor, 0);
  if (run.queue) QueueExcludeFromShutdown(run.queue);
  // No box is shown here; the run goes straight to the failure line, and End posts 0.
  if (!run.anchor || !run.queue) {
    run.going = false;
    return;
  }
  // A target module path too long to be the module name is reported as an invalid path, never cut.
  if (!CopyPath(run.moduleName, sizeof run.moduleName, InstallerState.targetModulePath)) {
    char text[1024];
    ExpandPlaceholders(text, sizeof text, CatalogueText(265), InstallerState.targetModulePath);
    ShowInstallError(run.dialog, text);
    run.going = false;
  }
}

void CopyAndCheck(WorkerRun& run) {
  const InstallerStateRecord& s = InstallerState;
  if (run.going) {
    char text[1024];
    ExpandPlaceholders(text, sizeof text, CatalogueText(272), s.sourceModulePath, s.sourceHelpPath);
    Status(run, text);
    Pause(312);
    run.going = DeployFiles(run.dialog, s.sourceModulePath, s.targetModulePath, s.sourceHelpPath, s.targetHelpPath);
  }
  // Must come before the name is shortened below, so that the load test opens exactly the file
  // just copied and not another one found along the library path.
  if (run.going && !CheckModuleLoad(run.dialog, run.moduleName)) {
    ++run.errors;
    run.going = false;
  }
  if (s.useLibraryPath) CopyPath(run.moduleName, sizeof run.moduleName, "OVANI");
}

void PrepareClasses(WorkerRun& run) {
  if (run.going) {
    StatusMessage(run, 1024);
    if (!Register(run, "OvCalendar")) AskToContinue(run, CatalogueText(1025));
    else if (!Register(run, "OvAddressBook")) AskToContinue(run, CatalogueText(1025));
  }
  // Over an existing installation the old registrations are dropped, including the two just made
  // above. The later steps therefore register each class again, OvCalendar and OvAddressBook among
  // them.
  if (run.going && IsInstalled()) {
    StatusMessage(run, 1026);
    for (const char* const* name = ProductClassList; *name; ++name) {
      ShellDeregisterClass(*name);
      Pause(312);
    }
  }
}

void FoldersAlarmAndPlaces(WorkerRun& run) {
  if (run.going) {
    StatusMessage(run, 1027);
    // Object 1 comes first: folders 2 and 3 are located in it by its object id.
    run.installFolder = Counted(run, Create(run, 1));
    Counted(run, Create(run, 2));
    Counted(run, Create(run, 3));
  }
  if (run.going) {
    StatusMessage(run, 1031);
    Pause(1250);
    if (!Register(run, "OvTime")) AskToContinue(run, CatalogueText(1032));
    // The alarm follows whatever the Time question was answered.
    if (!Register(run, "OvAlarm")) AskToContinue(run, CatalogueText(1033));
    else if (!Create(run, kAlarmObject)) AskToContinue(run, CatalogueText(1033));
  }
  if (run.going) {
    StatusMessage(run, 1034);
    if (!Register(run, "OvPlace")) AskToContinue(run, CatalogueText(1035));
  }
  if (run.going) {
    StatusMessage(run, 1036);
    Pause(1250);
    Counted(run, Create(run, kFirstPlaceObject));
    Counted(run, Create(run, kFirstPlaceObject + 1));
    // A row with icon 0 closes the table, so a real place must have an icon number.
    for (const PlaceRow* row = PlaceTable; row->icon != 0; ++row)
      Counted(run, CreateObject(run, {"OvPlace", 0, row->title, kIconSetupFormat, row->icon, kPlacesFolderId}));
  }
}

void EventsCalendarsAndAddressBook(WorkerRun& run) {
  if (run.going) {
    Status(run, kStatusEvents);
    if (!Register(run, "OvEvent")) AskToContinue(run, kAskEvent);
  }
  if (run.going) {
    Pause(1250);
    // With 16 templates this creates objects 15 to 30, ending just before the calendar, number 31.
    for (std::uint32_t i = 0; i < kEventTemplateCount; ++i) Counted(run, Create(run, kFirstTemplateObject + i));
    Status(run, kStatusCalendar);
    if (!Register(run, "OvCalendar")) AskToContinue(run, kAskCalendarClass);
  }
  if (run.going) {
    Pause(1250);
    // The to-do list is tried only after the calendar was created, so the pair raises at most one
    // question.
    if (!Create(run, kCalendarObject)) AskToContinue(run, kAskCalendar);
    else if (!Create(run, kTodoObject)) AskToContinue(run, kAskCalendar);
  }
  if (run.going) {
    Status(run, kStatusPerson);
    Pause(1250);
    if (!Register(run, "OvPerson")) AskToContinue(run, kAskPerson);
    else if (!Register(run, "OvAddressBook")) AskToContinue(run, kAskPerson);
  }
  if (run.going) {
    Status(run, kStatusAddressBook);
    Pause(1250);
    Counted(run, Create(run, kAddressBookObject));
  }
}

void Result(WorkerRun& run) {
  if (!run.going) {
    Status(run, kStatusFailed);
    return;
  }
  Status(run, run.errors == 0 ? kStatusSucceeded : kStatusWithErrors);
  char setup[512];
  // The icon text depends on the name in effect: with the bare library name it is "ICONRESOURCE=19
  // OVANI;".
  ExpandIconSetup(kIconSetupFormat, kFolderIcon, run.moduleName, setup, sizeof setup);
  ShellSetObjectData(run.installFolder, setup);
  // An unattended run must not wait for an answer, so the result line just stays for up to 2500
  // ms.
  if (InstallerState.unattended) {
    Pause(2500);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, kBoxWithErrors, static_cast<unsigned>(run.errors));
    std::uint32_t icon = run.errors ? box::kIconWarning : box::kIconInformation;
    MessageBox(kDesktop, run.dialog, run.errors ? text : kBoxSucceeded, CatalogueText(kMsgInstallerCaption), 0,
               box::kOk | icon | box::kMovable);
  }
  // The folder opens only after the box is closed or the pause is over.
  ShellSetObjectData(run.installFolder, kOpenSetup);
}

// Step 17: the queue and anchor go first; the end message is the thread's very last act.
void End(const WorkerRun& run) {
  if (run.queue) QueueDestroy(run.queue);
  if (run.anchor) WindowTerminate(run.anchor);
  // Only a run without errors posts 1: one that was continued after two errors shows "Installed
  // with error(s)." but posts 0, just like one that stopped.
  MessagePost(run.dialog, MSG_INSTALL_ENDED, run.going && run.errors == 0 ? 1 : 0, 0);
}

}  // namespace

void InstallWorker() {
  WorkerRun run;
  Start(run);
  CopyAndCheck(run);
  PrepareClasses(run);
  FoldersAlarmAndPlaces(run);
  EventsCalendarsAndAddressBook(run);
  Result(run);
  End(run);
}
