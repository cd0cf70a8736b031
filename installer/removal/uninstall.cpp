/*
 * Removes the product from the desktop once the user has agreed: the shell objects and class
 * templates go first, then the objects' profile records, and last the class registrations and
 * stored defaults. Uninstall drives the whole sequence in a fixed order, and DestroySavedPlaces
 * does the part whose object handles are read back from the profile. The alarm frames the run,
 * being told to shut down at the start and destroyed as the last object. Each stage writes its
 * status text before its work, and the pauses between stages leave that text on screen for a
 * while.
 */
#include "installer/removal/uninstall.h"

#include "installer/common/catalogue.h"
#include "installer/common/ids.h"
#include "installer/common/services.h"
#include "installer/common/texts.h"
#include "installer/common/window_services.h"
#include "installer/detection/detection.h"

namespace {

// The object ids whose records go, in the order they are deleted.
const char* const kRecordedIds[] = {kPlacesFolderId, kEventsFolderId,  kCalendarId, kCalendarTodoId,
                                    kAddressBookId,  kInstallFolderId, kAlarmId};

// Looks the object up by id at the moment of deletion, so no handle is kept across the pauses in
// Uninstall.
void Destroy(const char* objectId) { ShellDestroyObject(ShellQueryObject(objectId)); }

// Called by VisitKeyNames once for a key name; the handle is stored in the name itself, not in the
// key's data.
void DestroyPlace(const char* keyName, void*) {
  ObjectHandle handle = 0;
  // A name that does not read as a handle is skipped here, but its key still goes when
  // DestroySavedPlaces deletes the whole application.
  if (ReadHexHandle(keyName, &handle)) ShellDestroyObject(handle);
}

bool Confirmed(WindowHandle dialog) {
  // The second button, No, is the default, so pressing Enter at once declines. Anything but
  // kAnswerYes counts as a refusal.
  return MessageBox(kDesktop, dialog, CatalogueText(kTextConfirmUninstall), CatalogueText(kTextInstallerCaption), 0,
                    kBoxYesNo | kBoxIconWarning | kBoxDefault2 | kBoxMovable) == kAnswerYes;
}

}  // namespace

void DestroySavedPlaces() {
  // The handles exist only as key names, so they must be visited before the application is
  // deleted. A false result from the visit leaves the application as it is.
  if (VisitKeyNames(kPlaceHandlesApp, DestroyPlace, nullptr))
    ProfileWriteData(UserProfile, kPlaceHandlesApp, nullptr, nullptr, 0);
}

bool Uninstall(WindowHandle dialog) {
  // Declining returns before the pointer, an object or the profile has been touched.
  if (!Confirmed(dialog)) return false;
  PointerSet(PointerQuerySystem(kSystemPointerWait));
  // The alarm gets its shutdown setup before anything else is removed, although the object itself
  // is destroyed only after all the others.
  ShellSetObjectData(ShellQueryObject(kAlarmId), kAlarmShutdownSetup);
  SetStatusLine(dialog, CatalogueText(kTextDeletingAlarm));
  Pause(2500);
  SetStatusLine(dialog, CatalogueText(kTextDeletingTemplates));
  PurgeTemplates(true, ProductClassList);
  Pause(1250);
  SetStatusLine(dialog, CatalogueText(kTextDeletingFolders));
  Destroy(kEventsFolderId);
  Pause(625);
  Destroy(kCalendarId);
  Destroy(kCalendarTodoId);
  Pause(625);
  Destroy(kAddressBookId);
  Pause(625);
  SetStatusLine(dialog, CatalogueText(kTextDeletingPlaces));
  DestroySavedPlaces();
  Pause(1250);
  Destroy(kPlacesFolderId);
  Pause(625);
  SetStatusLine(dialog, CatalogueText(kTextDeletingInstallFolder));
  Destroy(kInstallFolderId);
  Pause(625);
  Destroy(kAlarmId);
  Pause(625);
  // The application is not dropped as a whole, as kDefaultsApp is below: only the keys of these
  // seven ids are deleted, and other entries under it stay. Passing null data with a key name
  // deletes that one key.
  for (const char* id : kRecordedIds) ProfileWriteData(UserProfile, kShellLocationApp, id, nullptr, 0);
  SetStatusLine(dialog, CatalogueText(kTextDeregistering));
  // The list ends with a null pointer, so a class added to it must go before that. PurgeTemplates
  // was given the same list, which keeps templates and registrations in step. Deregistering waits
  // until the objects have been dealt with.
  for (const char* const* name = ProductClassList; *name; ++name) ShellDeregisterClass(*name);
  Pause(625);
  ProfileWriteData(UserProfile, kDefaultsApp, nullptr, nullptr, 0);
  PointerSet(PointerQuerySystem(kSystemPointerArrow));
  // The results of the steps are not collected, so true says that the sequence ran to its end, not
  // that each object was found and destroyed.
  return true;
}
