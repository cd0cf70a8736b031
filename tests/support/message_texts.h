// The installer's message texts word for word, as the program stores them (269, stored empty,
// and 256 and 268, in the program's own wording, are left to each test).
#pragma once

#include <cstdint>

namespace testing_support {

// One message number with its text. The pointer refers to a string literal, which lives as long as
// the program, so nothing has to be freed or copied.
struct MessageText {
  std::uint32_t id;
  const char* text;
};

// The numbers are not in ascending order, since 1024 to 1036 come before 257 to 278, so a lookup
// has to scan the table and cannot use a binary search. The texts are unfilled: places are
// numbered from %0, and message 258, for one, needs five values, %0 to %4. A test that compares
// with a displayed message must put the values in first. Line breaks are single \r characters, and
// double spaces after a full stop are part of the text. Literals split over several source lines
// are joined by the compiler without anything between them, so the space at the end of a piece
// must stay.
inline constexpr MessageText kMessageTexts[] = {
    {1024, "Registering Calendar, Address Book..."},
    {1025, "Unable to register Calendar class.  Continue?"},
    {1026, "Preparing to register Calendar classes..."},
    {1027, "Creating Calendar folders..."},
    {1028, "Ovani Folder"},
    {1029, "Places"},
    {1030, "Event Templates"},
    {1031, "Registering Alarm and Time classes..."},
    {1032, "Unable to register Time class.  Continue?"},
    {1033, "Unable to register Alarm class.  Continue?"},
    {1034, "Registering Place class..."},
    {1035, "Unable to register Place class.  Continue?"},
    {1036, "Creating Places..."},
    {257,
     "FileCopy failed with a return code of %0.  Type HELP SYS%1 at an Arvos command prompt for a list of possible "
     "causes of the error."},
    {258, "About to reinstall %0.\r\r%1 will be copied to %2 and %3 will be copied to %4.\r\rContinue?"},
    {259, "About to install %0.\r\r%1 will be copied to %2 and %3 will be copied to %4.\r\rContinue?"},
    {260, "Successfully uninstalled.\r\rDo you want to delete %0 and %1?"},
    {261,
     "Unable to access %0 and %1.  These files should be on the same directory as %2 and have read "
     "access.\r\rPlease check and restart installation."},
    {262,
     "This system is not running Arvos Kite.  %0 is not supported on other versions of Arvos.\r\rDo you want to "
     "continue installation?"},
    {263, "Ovani"},
    {264, "Version %0 (%1, %2)"},
    {265, "Path '%0' is not valid."},
    {266, "Ovani - Installation (%0)"},
    {267, "Successfully uninstalled."},
    {270, "Installation did not succeed."},
    {271, "Successfully installed."},
    {272, "Copying %0 and %1..."},
    {273, "Loading %0..."},
    {274, "DLL '%0' not found."},
    {275, "DLL '%0' is corrupted.  Verify you downloaded it correctly and try again."},
    {276,
     "ModuleLoad failed with a return code of %0.  Type HELP SYS%1 at an Arvos command prompt for a list of "
     "possible causes of the error."},
    {277, "Installed with error(s)."},
    {278, "Installed with %0 error(s)."},
};

}  // namespace testing_support
