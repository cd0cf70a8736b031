// The names the installer uses on the desktop and in the user profile: the product's own names
// (its classes, version and profile applications), the object ids of its main objects, and the
// system's settings it reads.
#pragma once

#include "product/names.h"

// Object ids, as macros so that setup texts are joined from them when compiled.
#define OVANI_INSTALL_FOLDER_ID "<OVANI_INSTALLFOLDER>"
#define OVANI_PLACES_FOLDER_ID "<OVANI_PLACESFOLDER>"
#define OVANI_EVENTS_FOLDER_ID "<OVANI_EVENTSFOLDER>"
#define OVANI_CALENDAR_ID "<OVANI_CALENDAR>"
#define OVANI_CALENDAR_TODO_ID "<OVANI_CALENDARTODO>"
#define OVANI_ADDRESS_BOOK_ID "<OVANI_ADDRESSBOOK>"
#define OVANI_ALARM_ID "<OVANI_ALARM>"

inline constexpr const char* kInstallFolderId = OVANI_INSTALL_FOLDER_ID;
inline constexpr const char* kPlacesFolderId = OVANI_PLACES_FOLDER_ID;
inline constexpr const char* kEventsFolderId = OVANI_EVENTS_FOLDER_ID;
inline constexpr const char* kCalendarId = OVANI_CALENDAR_ID;
inline constexpr const char* kCalendarTodoId = OVANI_CALENDAR_TODO_ID;
inline constexpr const char* kAddressBookId = OVANI_ADDRESS_BOOK_ID;
inline constexpr const char* kAlarmId = OVANI_ALARM_ID;

// The product module's name along LIBPATH.
inline constexpr const char* kModuleBareName = "OVANI";

// The system's control panel settings: how long the logo shows, in milliseconds.
inline constexpr const char* kControlPanelApp = "ZL_ControlPanel";
inline constexpr const char* kLogoDisplayTimeKey = "LogoDisplayTime";
