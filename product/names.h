// The product's own names: its classes, its version, and the profile applications its classes
// keep. Its installer takes them from here, so the product never depends on its installer.
#pragma once

// The product's classes.
inline constexpr const char* kCalendarClass = "OvCalendar";
inline constexpr const char* kTransientClass = "OvTransient";
inline constexpr const char* kEventClass = "OvEvent";
inline constexpr const char* kPlaceClass = "OvPlace";
inline constexpr const char* kTimeClass = "OvTime";
inline constexpr const char* kAlarmClass = "OvAlarm";
inline constexpr const char* kAddressBookClass = "OvAddressBook";
inline constexpr const char* kPersonClass = "OvPerson";

// The product's version, as the installer shows it, the calendar records it and the package
// is numbered (the build reads it from this line).
inline constexpr const char* kProductVersion = "3.0m";

// The product's profile applications: each place's handle in hexadecimal as a key, and the
// calendar's settings.
inline constexpr const char* kPlaceHandlesApp = "Ovani:PlaceHandles";
inline constexpr const char* kDefaultsApp = "Ovani:Defaults";
// The alarm's setup that ends it.
inline constexpr const char* kAlarmShutdownSetup = "ALARM=SHUTDOWN";
