// The installer's message texts by message id: first the progress texts of an installation,
// then the general ones, then those of the installer's safeguards. Plain ASCII; "\r\r" breaks
// a paragraph, and some sentences are followed by two blanks, as the texts are shown exactly as
// stored. kTextLeftEmpty is empty on purpose: the catalogue then shows its missing-text in its
// place.
#include "installer/common/ids.h"
#include "installer/resources/resources.h"

// Entries are matched by id, and placeholder numbers are argument positions that callers rely on.
// A number may repeat an argument or be skipped: the copy failure passes its code twice, so code 5
// gives "return code of 5" and "HELP SYS5", while the exception text uses %0 and %2 but not %1.
// The array size is the sum of the three group counts, so a new text needs its group's count
// raised; a count too high leaves zeroed entries at the end. The worker keeps its own wording for
// its later steps, so the Calendar class question exists in both places.
const arvos::window::StringResource StringResources[kStringResourceCount] = {
    {kTextRegisteringCalendar, "Registering Calendar, Address Book..."},
    {kTextAskCalendarClass, "Unable to register Calendar class.  Continue?"},
    {kTextPreparingClasses, "Preparing to register Calendar classes..."},
    {kTextCreatingFolders, "Creating Calendar folders..."},
    {kTextInstallFolderTitle, "Ovani Folder"},
    {kTextPlacesFolderTitle, "Places"},
    {kTextEventsFolderTitle, "Event Templates"},
    {kTextRegisteringAlarmAndTime, "Registering Alarm and Time classes..."},
    {kTextAskTimeClass, "Unable to register Time class.  Continue?"},
    {kTextAskAlarmClass, "Unable to register Alarm class.  Continue?"},
    {kTextRegisteringPlace, "Registering Place class..."},
    {kTextAskPlaceClass, "Unable to register Place class.  Continue?"},
    {kTextCreatingPlaces, "Creating Places..."},

    {kTextProgramException,
     "The installation was interrupted by a program exception in source file %0, line %2.\r\r"
     "Please report this problem to the author."},
    {kTextCopyFailed,
     "FileCopy failed with a return code of %0.  Type HELP SYS%1 at an Arvos command prompt for a list of "
     "possible causes of the error."},
    {kTextConfirmReinstall, "About to reinstall %0.\r\r%1 will be copied to %2 and %3 will be copied to %4.\r\rContinue?"},
    {kTextConfirmInstall, "About to install %0.\r\r%1 will be copied to %2 and %3 will be copied to %4.\r\rContinue?"},
    {kTextAskDeleteFiles, "Successfully uninstalled.\r\rDo you want to delete %0 and %1?"},
    {kTextSourcesUnreadable,
     "Unable to access %0 and %1.  These files should be on the same directory as %2 and have read access.\r\r"
     "Please check and restart installation."},
    {kTextUnsupportedVersion,
     "This system is not running Arvos Kite.  %0 is not supported on other versions of Arvos.\r\r"
     "Do you want to continue installation?"},
    {kTextProductName, "Ovani"},
    {kTextVersionLine, "Version %0 (%1, %2)"},
    {kTextInvalidPath, "Path '%0' is not valid."},
    {kTextInstallerCaption, "Ovani - Installation (%0)"},
    {kTextUninstalled, "Successfully uninstalled."},
    {kTextCopyright,
     "Ovani is protected by copyright.  All rights reserved by the Ovani Author.\r\r"
     "Ovani may be used only under the terms of its license agreement with the author.\r\r"
     "Contact: The Ovani Author, ovani-author@example.invalid"},
    {kTextLeftEmpty, ""},
    {kTextInstallFailed, "Installation did not succeed."},
    {kTextInstalled, "Successfully installed."},
    {kTextCopying, "Copying %0 and %1..."},
    {kTextLoading, "Loading %0..."},
    {kTextModuleNotFound, "DLL '%0' not found."},
    {kTextModuleCorrupted, "DLL '%0' is corrupted.  Verify you downloaded it correctly and try again."},
    {kTextModuleLoadFailed,
     "ModuleLoad failed with a return code of %0.  Type HELP SYS%1 at an Arvos command prompt for a list of "
     "possible causes of the error."},
    {kTextInstalledWithErrors, "Installed with error(s)."},
    {kTextInstalledWithErrorCount, "Installed with %0 error(s)."},

    {kTextAnotherInstallation, "Another installation of %0 is running.  Try again when it has ended."},
    {kTextUninstallIncomplete, "Uninstallation did not complete."},
    {kTextAskUninstallAgain,
     "The uninstallation did not complete: parts of %0 are still installed.\r\rChoose Uninstall again to finish it."},
    {kTextFilesLeft, "Successfully uninstalled.  Not every file was deleted."},
    {kTextFilesNotDeleted, "These files were not deleted:\r\r%0"},
    {kTextFileInUse, "%0 (in use or not permitted)"},
    {kTextFileNotDeleted, "%0 (return code %1)"},
    {kTextDirectoryEmpty, "The directory for %0 is empty, so the installed files were not offered for deletion."},
    {kTextDirectoryNotFull,
     "The directory '%0' is not a full path with a drive letter, so the installed files were not offered for "
     "deletion."},
};
