/*
 * Carries out one installation on a thread of its own, from copying the two files to creating the
 * last shell object, and tells the dialog how it ended. A single WorkerRun passes through the
 * steps in a fixed order: once its going flag is cleared, the later steps skip their work, while
 * its error count records failures that need not stop the run. The paths come from InstallerState,
 * which the dialog fills before it starts the thread. The end message is posted however the run
 * went, because the dialog's buttons stay disabled until it arrives.
 */
#include "installer/install/worker.h"

#include <cstdio>
#include <cstring>

#include "installer/common/catalogue.h"
#include "installer/common/ids.h"
#include "installer/common/paths.h"
#include "installer/common/services.h"
#include "installer/common/state.h"
#include "installer/common/texts.h"
#include "installer/common/window_services.h"
#include "installer/install/deploy.h"
#include "installer/detection/detection.h"

namespace {

struct WorkerRun {
  // Failures the user chose to continue past stay counted here, so a run can reach its last step
  // and still not end as a success.
  std::uint32_t errors = 0;
  // Which of ProductClassList this run has registered and not deregistered since; the
  // deregistration step leaves none, so from there on this is the shell's own state.
  bool registered[kProductClassCount] = {};
  bool going = true;
  // The name classes are registered under and setup strings are expanded with: the full target
  // path at first, the bare module name after CopyAndCheck when useLibraryPath is set.
  char moduleName[kDirectorySize] = "";
  ObjectHandle installFolder = 0;
  AnchorHandle anchor = 0;
  QueueHandle queue = 0;
  WindowHandle dialog = 0;
};

// Any answer but Yes stops the run. The failure is counted either way: one failed registration
// answered Yes lets the steps go on, but errors is 1 and End posts flag 0.
void AskToContinue(WorkerRun& run, const char* question) {
  std::uint32_t style = kBoxYesNo | kBoxIconError | kBoxDefault2 | kBoxMovable;
  run.going = MessageBox(kDesktop, run.dialog, question, CatalogueText(kTextInstallerCaption), 0, style) ==
              kAnswerYes;
  ++run.errors;
}

// The place of a product class in ProductClassList; kProductClassCount for any other class.
std::size_t ProductClassIndex(const char* className) {
  std::size_t i = 0;
  while (ProductClassList[i] && std::strcmp(ProductClassList[i], className) != 0) ++i;
  return i;
}

bool Register(WorkerRun& run, const char* className) {
  bool done = ShellRegisterClass(className, run.moduleName);
  std::size_t i = ProductClassIndex(className);
  // A later attempt overwrites the earlier result, so a class that registered once and then fails
  // reads as not registered.
  if (i < kProductClassCount) run.registered[i] = done;
  return done;
}

// The shell's own classes (folders) are always there.
bool Registered(const WorkerRun& run, const char* className) {
  std::size_t i = ProductClassIndex(className);
  return i >= kProductClassCount || run.registered[i];
}

ObjectHandle CreateObject(const WorkerRun& run, const CatalogueObject& object) {
  // A non-zero titleMessage selects a translated title; otherwise the object's own title is used.
  const char* title = object.titleMessage ? CatalogueText(object.titleMessage) : object.title;
  char setup[512];
  ExpandObjectSetup(&object, run.moduleName, setup, sizeof setup);
  return ShellCreateObject(object.className, title, setup, object.location, kUpdateIfExists);
}

// Gives 0 both for a number outside the catalogue and for a failed creation, and counts neither:
// callers pass the 0 on to AskToContinue, which does the counting.
ObjectHandle Create(const WorkerRun& run, std::uint32_t number) {
  CatalogueObject object{};
  return CatalogueObjectAt(number, &object) ? CreateObject(run, object) : 0;
}

// A creation that the run asks no question about still counts as an error when it fails, so
// that an installation missing its folders, places or templates is not reported as a success;
// unless its class is not registered: that registration's failure was counted already.
ObjectHandle CreateCounted(WorkerRun& run, std::uint32_t number) {
  CatalogueObject object{};
  if (!CatalogueObjectAt(number, &object)) return 0;
  ObjectHandle handle = CreateObject(run, object);
  // Example: a listed class fails to register and the user answers Yes, so errors is 1. Ten
  // objects of that class then fail as well, and errors is still 1, not 11.
  if (!handle && Registered(run, object.className)) ++run.errors;
  return handle;
}

// Step 1: the worker's own anchor and queue, left out of the shutdown request.
void Start(WorkerRun& run) {
  // Taken before anything can fail, since End posts to this window even when no anchor or queue
  // could be made.
  run.dialog = InstallerState.workerDialog;
  run.anchor = WindowInitialize(0);
  if (run.anchor) run.queue = QueueCreate(run.anchor, 0);
  if (run.queue) QueueExcludeFromShutdown(run.queue);
  if (!run.anchor || !run.queue) {
    run.going = false;
    return;
  }
  // A target module path too long to be the module name is reported as an invalid path, never cut.
  if (!CopyPath(run.moduleName, sizeof run.moduleName, InstallerState.targetModulePath)) {
    char text[1024];
    ExpandPlaceholders(text, sizeof text, CatalogueText(kTextInvalidPath), InstallerState.targetModulePath);
    ShowInstallError(run.dialog, text);
    run.going = false;
  }
}

void CopyAndCheck(WorkerRun& run) {
  const InstallerStateRecord& s = InstallerState;
  if (run.going) {
    char text[1024];
    ExpandPlaceholders(text, sizeof text, CatalogueText(kTextCopying), s.sourceModulePath, s.sourceHelpPath);
    SetStatusLine(run.dialog, text);
    Pause(312);
    run.going = DeployFiles(run.dialog, s.sourceModulePath, s.targetModulePath, s.sourceHelpPath, s.targetHelpPath);
  }
  // The check needs the full path still in moduleName, so that it loads the very file just copied;
  // the switch to the bare name has to come after it.
  if (run.going && !CheckModuleLoad(run.dialog, run.moduleName)) {
    ++run.errors;
    run.going = false;
  }
  if (s.useLibraryPath) CopyPath(run.moduleName, sizeof run.moduleName, kModuleBareName);
}

void PrepareClasses(WorkerRun& run) {
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextRegisteringCalendar));
    // The address book class is tried only once the calendar class has registered, so one question
    // covers both and at most one error is counted.
    if (!Register(run, kCalendarClass)) AskToContinue(run, CatalogueText(kTextAskCalendarClass));
    else if (!Register(run, kAddressBookClass)) AskToContinue(run, CatalogueText(kTextAskCalendarClass));
  }
  if (run.going && IsInstalled()) {
    SetStatusLine(run.dialog, CatalogueText(kTextPreparingClasses));
    // Classes dropped here are registered again by the later steps, each just before the objects
    // that need it.
    for (std::size_t i = 0; ProductClassList[i]; ++i) {
      ShellDeregisterClass(ProductClassList[i]);
      run.registered[i] = false;
      Pause(312);
    }
  }
}

void FoldersAlarmAndPlaces(WorkerRun& run) {
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextCreatingFolders));
    // CreateCounted never clears going: a missing folder adds an error, but the run carries on.
    run.installFolder = CreateCounted(run, kInstallFolderObject);
    CreateCounted(run, kPlacesFolderObject);
    CreateCounted(run, kEventsFolderObject);
  }
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextRegisteringAlarmAndTime));
    Pause(1250);
    if (!Register(run, kTimeClass)) AskToContinue(run, CatalogueText(kTextAskTimeClass));
    // The alarm follows whatever the Time question was answered.
    if (!Register(run, kAlarmClass)) AskToContinue(run, CatalogueText(kTextAskAlarmClass));
    else if (!Create(run, kAlarmObject)) AskToContinue(run, CatalogueText(kTextAskAlarmClass));
  }
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextRegisteringPlace));
    if (!Register(run, kPlaceClass)) AskToContinue(run, CatalogueText(kTextAskPlaceClass));
  }
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextCreatingPlaces));
    Pause(1250);
    // The object numbers are consecutive ranges: places end just before kFirstTemplateObject,
    // where the templates begin, and those end just before kCalendarObject.
    for (std::uint32_t number = kFirstPlaceObject; number < kFirstTemplateObject; ++number)
      CreateCounted(run, number);
  }
}

void EventsCalendarsAndAddressBook(WorkerRun& run) {
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextStatusEvents));
    if (!Register(run, kEventClass)) AskToContinue(run, CatalogueText(kTextAskEventClass));
  }
  if (run.going) {
    Pause(1250);
    for (std::uint32_t number = kFirstTemplateObject; number < kCalendarObject; ++number)
      CreateCounted(run, number);
    SetStatusLine(run.dialog, CatalogueText(kTextStatusCalendar));
    if (!Register(run, kCalendarClass)) AskToContinue(run, CatalogueText(kTextAskCalendarClassAgain));
  }
  if (run.going) {
    Pause(1250);
    // The to-do object is attempted only after the calendar object exists; either failure leads to
    // the same question.
    if (!Create(run, kCalendarObject)) AskToContinue(run, CatalogueText(kTextAskCalendar));
    else if (!Create(run, kTodoObject)) AskToContinue(run, CatalogueText(kTextAskCalendar));
  }
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextStatusPerson));
    Pause(1250);
    if (!Register(run, kPersonClass)) AskToContinue(run, CatalogueText(kTextAskPerson));
    else if (!Register(run, kAddressBookClass)) AskToContinue(run, CatalogueText(kTextAskPerson));
  }
  if (run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextStatusAddressBook));
    Pause(1250);
    CreateCounted(run, kAddressBookObject);
  }
}

void Result(WorkerRun& run) {
  if (!run.going) {
    SetStatusLine(run.dialog, CatalogueText(kTextStatusFailed));
    return;
  }
  SetStatusLine(run.dialog, CatalogueText(run.errors == 0 ? kTextStatusSucceeded : kTextStatusWithErrors));
  char setup[512];
  // The folder gets its icon before the closing box or pause, and is opened only after it.
  ExpandIconSetup(kIconSetupFormat, kFolderIcon, run.moduleName, setup, sizeof setup);
  ShellSetObjectData(run.installFolder, setup);
  if (InstallerState.unattended) {
    Pause(2500);
  } else {
    char count[16];
    std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(run.errors));
    char text[512];
    ExpandPlaceholders(text, sizeof text, CatalogueText(kTextBoxWithErrorCount), count);
    std::uint32_t icon = run.errors ? kBoxIconWarning : kBoxIconInformation;
    MessageBox(kDesktop, run.dialog, run.errors ? text : CatalogueText(kTextBoxSucceeded),
               CatalogueText(kTextInstallerCaption), 0, kBoxOk | icon | kBoxMovable);
  }
  ShellSetObjectData(run.installFolder, kOpenSetup);
}

// Step 17: the queue and anchor go first; the end message is the thread's very last act.
void End(const WorkerRun& run) {
  if (run.queue) QueueDestroy(run.queue);
  if (run.anchor) WindowTerminate(run.anchor);
  // Flag 1 needs both a run that was not stopped and no errors; in unattended mode it is what
  // closes the dialog. Posting, unlike sending, does not wait for the dialog to handle the
  // message.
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
