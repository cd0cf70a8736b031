// The names the product and its installer share with the desktop and the user profile: the
// product's classes, the object ids of its main objects, and its profile applications and keys.
// The product's own module spells them from here too.
#pragma once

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

// The product's classes.
inline constexpr const char* kCalendarClass = "OvCalendar";
inline constexpr const char* kTransientClass = "OvTransient";
inline constexpr const char* kEventClass = "OvEvent";
inline constexpr const char* kPlaceClass = "OvPlace";
inline constexpr const char* kTimeClass = "OvTime";
inline constexpr const char* kAlarmClass = "OvAlarm";
inline constexpr const char* kAddressBookClass = "OvAddressBook";
inline constexpr const char* kPersonClass = "OvPerson";

// The product's version, as the installer shows it and the calendar records it.
inline constexpr const char* kProductVersion = "3.0m";

// The product module's name along LIBPATH.
inline constexpr const char* kModuleBareName = "OVANI";

// The product's profile applications: each place's handle in hexadecimal as a key, and the
// calendar's settings.
inline constexpr const char* kPlaceHandlesApp = "Ovani:PlaceHandles";
inline constexpr const char* kDefaultsApp = "Ovani:Defaults";
// The alarm's setup that ends it.
inline constexpr const char* kAlarmShutdownSetup = "ALARM=SHUTDOWN";

// The system's control panel settings: how long the logo shows, in milliseconds.
inline constexpr const char* kControlPanelApp = "ZL_ControlPanel";
inline constexpr const char* kLogoDisplayTimeKey = "LogoDisplayTime";
