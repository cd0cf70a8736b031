/*
 * Removes the product from the desktop after the user confirms. Uninstall works from the inside
 * out: it signals the alarm to shut down, destroys templates and objects, and only then
 * deregisters the classes those objects belong to. Places have no fixed ids, so DestroySavedPlaces
 * finds them through the handles kept as key names in the user profile. Profile records are
 * deleted after the objects they describe.
 */
#include "removal/uninstall.h"

#include <cctype>
#include <cstdlib>

#include "dialogs/ids.h"
#include "install/catalogue.h"
#include "removal/detection.h"
#include "startup/catalogue.h"
#include "startup/services.h"

namespace {

namespace box = arvos::window::box;

constexpr const char* kPlaceHandlesApp = "Ovani:PlaceHandles";
constexpr const char* kDefaultsApp = "Ovani:Defaults";
constexpr const char* kLocationApp = "ZL_Deskscape:Location";

constexpr const char* kConfirmation =
    "About to uninstall.  Be certain that all instances of the Calendar, Event, Place, Address Book, and Person "
    "objects are deleted before choosing Yes to continue.\n\nNote: You do not have to uninstall if you are upgrading "
    "to a newer version of Ovani.  See the README.TXT file for details.";

// The object ids whose records go, in the order they are deleted.
const char* const kRecordedIds[] = {kPlacesFolderId, kEventsFolderId,  kCalendarId, kCalendarTodoId,
                                    kAddressBookId,  kInstallFolderId, kAlarmId};

void Status(WindowHandle dialog, const char* text) { ControlSetText(dialog, kStatusLine, text); }

void Destroy(const char* objectId) { ShellDestroyObject(ShellQueryObject(objectId)); }

// A key name that is no hexadecimal handle is passed over, and the walk goes on.
void DestroyPlace(const char* keyName, void*) {
  ObjectHandle handle = 0;
  if (ReadHexHandle(keyName, &handle)) ShellDestroyObject(handle);
}

bool Confirmed(WindowHandle dialog) {
  return MessageBox(kDesktop, dialog, kConfirmation, CatalogueText(kMsgInstallerCaption), 0,
                    box::kYesNo | box::kIconWarning | box::kDefault2 | box::kMovable) == arvos::window::kAnswerYes;
}

}  // namespace

// Accepts leading blanks, a sign and "0x", and stops at the first other character: "1F" and "0x1F
// zone" both give 31, and "-1" wraps to FFFFFFFF. On failure the handle is left untouched.
bool ReadHexHandle(const char* keyName, ObjectHandle* handle) {
  const char* p = keyName;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The prefix is skipped only when a digit follows; a bare "0x" therefore reads as 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
  std::uint64_t value = 0;
  const char* digits = p;
  for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
    // Setting bit 0x20 folds capitals to small letters: 'C' becomes 'c', which gives 12.
    value = value * 16 + static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (*p | 0x20) - 'a' + 10);
    // Tested at each digit, so the 64-bit value cannot overflow however long the name is.
    if (value > 0xFFFFFFFFu) return false;
  }
  if (p == digits) return false;
  *handle = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  return true;
}

// The names are copied out before the first place is destroyed, so entries removed by
// PlaceDestroyed meanwhile cannot upset the walk.
void DestroySavedPlaces() {
  std::uint32_t size = 0;
  if (!ProfileQuerySize(UserProfile, kPlaceHandlesApp, nullptr, &size)) return;
  if (char* list = static_cast<char*>(std::malloc(size ? size : 1))) {
    std::uint32_t length = ProfileQueryString(UserProfile, kPlaceHandlesApp, nullptr, nullptr, list, size);
    if (length > 0) WalkKeyNames(list, length, DestroyPlace, nullptr);
    std::free(list);
  }
  ProfileWriteData(UserProfile, kPlaceHandlesApp, nullptr, nullptr, 0);
}

// False means the user declined and nothing was changed. True means the whole sequence ran, not
// that each object was there.
bool Uninstall(WindowHandle dialog) {
  if (!Confirmed(dialog)) return false;
  PointerSet(PointerQuerySystem(kSystemPointerWait));
  // This is the setup text AlarmSetup looks for; the pause below gives the alarm time to act on
  // it.
  ShellSetObjectData(ShellQueryObject(kAlarmId), "ALARM=SHUTDOWN");
  Status(dialog, "Deleting Alarm object...");
  Pause(2500);
  Status(dialog, "Deleting Calendar, Event, Place, Address Book, and Person templates...");
  PurgeTemplates(true, ProductClassList);
  Pause(1250);
  Status(dialog, "Deleting Calendar folders...");
  Destroy(kEventsFolderId);
  Pause(625);
  Destroy(kCalendarId);
  Destroy(kCalendarTodoId);
  Pause(625);
  Destroy(kAddressBookId);
  Pause(625);
  Status(dialog, "Deleting Place objects...");
  DestroySavedPlaces();
  Pause(1250);
  Destroy(kPlacesFolderId);
  Pause(625);
  Status(dialog, "Deleting Calendar install folder...");
  Destroy(kInstallFolderId);
  Pause(625);
  Destroy(kAlarmId);
  Pause(625);
  for (const char* id : kRecordedIds) ProfileWriteData(UserProfile, kLocationApp, id, nullptr, 0);
  Status(dialog, "Deregistering Calendar classes...");
  // The class list ends with a null pointer.
  for (const char* const* name = ProductClassList; *name; ++name) ShellDeregisterClass(*name);
  Pause(625);
  // Comes late because the alarm's hooks write to this application while the alarm shuts down.
  ProfileWriteData(UserProfile, kDefaultsApp, nullptr, nullptr, 0);
  PointerSet(PointerQuerySystem(kSystemPointerArrow));
  return true;
}
