// OVANI.DLL: the Ovani product's desktop classes, as the shell sees them. The hooks do to
// the user profile what the product's classes do: places record their handles, the calendar
// keeps its settings and shows its window when opened, the alarm answers a shutdown request.
#include <cstdio>
#include <cstring>
#include <string>

#include "arvos/class_interface.h"
#include "product/calendar_window.h"
#include "product/names.h"
#include "product/setup_value.h"

namespace {

// Eight digits and the terminator fill the buffer exactly for FFFFFFFF. There are no leading
// zeros: 0x2A1 gives "2A1".
std::string HexHandle(std::uint32_t handle) {
  char text[9];
  std::snprintf(text, sizeof text, "%X", handle);
  return text;
}

void PlaceCreated(const ArvosHostServices* host, const ArvosObject* place) {
  host->profileWriteString(kPlaceHandlesApp, HexHandle(place->handle).c_str(), place->title);
}

// The key is rebuilt from the handle, so it matches PlaceCreated's entry even if the title has
// changed since.
void PlaceDestroyed(const ArvosHostServices* host, const ArvosObject* place) {
  host->profileWriteString(kPlaceHandlesApp, HexHandle(place->handle).c_str(), nullptr);
}

void CalendarCreated(const ArvosHostServices* host, const ArvosObject* calendar) {
  std::string view = SetupValue(calendar->setup, "DEFAULTVIEW");
  std::string key = "View." + HexHandle(calendar->handle);
  host->profileWriteString(kDefaultsApp, key.c_str(), view.empty() ? "MONTH" : view.c_str());
  host->profileWriteString(kDefaultsApp, "Version", kProductVersion);
}

void AlarmCreated(const ArvosHostServices* host, const ArvosObject*) {
  host->profileWriteString(kDefaultsApp, "Alarm", "RUNNING");
}

// Overwrites the "RUNNING" that AlarmCreated wrote under the same key. The value must match
// exactly; other setups leave the profile alone.
void AlarmSetup(const ArvosHostServices* host, const ArvosObject* alarm) {
  if (SetupValue(alarm->setup, "ALARM") == "SHUTDOWN") host->profileWriteString(kDefaultsApp, "Alarm", "SHUTDOWN");
}

// The hooks stand in the order created, setup, destroyed, opened; nullptr marks a hook the class
// does without.
constexpr ArvosClassDescriptor kClasses[] = {
    {ARVOS_CLASS_INTERFACE_VERSION, kCalendarClass, "Calendar", CalendarCreated, nullptr, nullptr, CalendarOpened},
    {ARVOS_CLASS_INTERFACE_VERSION, kTransientClass, "Transient", nullptr, nullptr, nullptr, nullptr},
    {ARVOS_CLASS_INTERFACE_VERSION, kEventClass, "Event", nullptr, nullptr, nullptr, nullptr},
    {ARVOS_CLASS_INTERFACE_VERSION, kPlaceClass, "Place", PlaceCreated, nullptr, PlaceDestroyed, nullptr},
    {ARVOS_CLASS_INTERFACE_VERSION, kTimeClass, "Time", nullptr, nullptr, nullptr, nullptr},
    {ARVOS_CLASS_INTERFACE_VERSION, kAlarmClass, "Alarm", AlarmCreated, AlarmSetup, nullptr, nullptr},
    {ARVOS_CLASS_INTERFACE_VERSION, kAddressBookClass, "Address Book", nullptr, nullptr, nullptr, nullptr},
    {ARVOS_CLASS_INTERFACE_VERSION, kPersonClass, "Person", nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name. Names are compared
// with case, and an unknown one gives null. The result points into the static table, so the caller
// must not free it.
extern "C" __attribute__((visibility("default"))) const ArvosClassDescriptor* ArvosQueryClass(const char* name) {
  if (!name) return nullptr;
  for (const ArvosClassDescriptor& descriptor : kClasses)
    if (std::strcmp(descriptor.name, name) == 0) return &descriptor;
  return nullptr;
}
