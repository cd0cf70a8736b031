// The installer's message texts by message id: first the progress texts of an installation,
// then the general ones, then those of the installer's safeguards, then the texts its steps
// word themselves. Plain ASCII; "\r\r" breaks
// a paragraph, and some sentences are followed by two blanks, as the texts are shown exactly as
// stored. kTextLeftEmpty is empty on purpose: the catalogue then shows its missing-text in its
// place.
#include "installer/common/ids.h"
#include "installer/resources/resources.h"

namespace {

// Four paragraphs: copyright, licence grant, author credit, version.
constexpr char kLicenceNotice[] =
    "The Ovani calendar for Arvos. Copyright (C) The Ovani Author. All rights reserved.\n\n"
    "You may install and use this copy of Ovani on any number of computers for your own "
    "personal or business use. You may give unchanged copies to others free of any charge. You "
    "may not sell it, rent it, or change it, and it comes with no warranty of any kind.\n\n"
    "Ovani was written by The Ovani Author, who thanks everyone who sent ideas, reports and fixes.\n\n"
    "Version 3.0m";
// Works because kLicenceNotice is an array; for a pointer, sizeof would give the size of the
// pointer. Each "\n" counts as one character, so the paragraphs with their breaks come to 84, 257,
// 95 and 12, together 448, plus the terminating zero. Any change of wording that alters the
// length, even a longer version number, stops the build until the 449 and the message are brought
// up to date.
static_assert(sizeof kLicenceNotice == 449, "the notice is 448 characters and its terminator");

}  // namespace

// The bound is the sum of the four group counts in resources.h, so a new text needs its group's
// count raised too; a row beyond the bound does not compile. Several messages exist under two ids
// with the same wording, such as kTextAskCalendarClass and kTextAskCalendarClassAgain, or
// kTextInstalled and kTextStatusSucceeded, and rewording one leaves the other as it was.
// Placeholder numbers are shared with the German and French tables, so renumbering here means
// renumbering there. The button captions repeat those in dialogs.cpp, with the mnemonic mark.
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

    {kTextStatusEvents, "Registering and creating Events..."},
    {kTextAskEventClass, "Unable to register Event class.  Continue?"},
    {kTextStatusCalendar, "Registering and creating Calendar..."},
    {kTextAskCalendarClassAgain, "Unable to register Calendar class.  Continue?"},
    {kTextAskCalendar, "Unable to create Calendar.  Continue?"},
    {kTextStatusPerson, "Registering Address Book and Person class..."},
    {kTextAskPerson, "Unable to register Address Book and Person class.  Continue?"},
    {kTextStatusAddressBook, "Creating Address Book..."},
    {kTextStatusSucceeded, "Successfully installed."},
    {kTextStatusWithErrors, "Installed with error(s)."},
    {kTextStatusFailed, "Installation did not succeed."},
    {kTextBoxSucceeded, "Calendar successfully installed."},
    {kTextBoxWithErrorCount, "Installed with %0 error(s)."},
    {kTextConfirmUninstall,
     "About to uninstall.  Be certain that all instances of the Calendar, Event, Place, Address Book, and Person "
     "objects are deleted before choosing Yes to continue.\n\nNote: You do not have to uninstall if you are upgrading "
     "to a newer version of Ovani.  See the README.TXT file for details."},
    {kTextDeletingAlarm, "Deleting Alarm object..."},
    {kTextDeletingTemplates, "Deleting Calendar, Event, Place, Address Book, and Person templates..."},
    {kTextDeletingFolders, "Deleting Calendar folders..."},
    {kTextDeletingPlaces, "Deleting Place objects..."},
    {kTextDeletingInstallFolder, "Deleting Calendar install folder..."},
    {kTextDeregistering, "Deregistering Calendar classes..."},
    {kTextButtonInstall, "~Install"},
    {kTextButtonReinstall, "~Reinstall"},
    {kTextLicenceCaption, "Ovani - License"},
    {kTextLicenceNotice, kLicenceNotice},
};
