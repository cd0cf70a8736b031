// The installer's resource ids, shared by its resources and its code: the two dialogs and their
// controls, the pictures, and the texts by message id.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kInstallerDialogId = 6000;
inline constexpr std::uint32_t kPromptText = 1012;
inline constexpr std::uint32_t kFieldModuleDir = 1002;
inline constexpr std::uint32_t kFieldHelpDir = 1003;
inline constexpr std::uint32_t kLabelModule = 1005;
inline constexpr std::uint32_t kLabelHelp = 1004;
inline constexpr std::uint32_t kFieldUseLibraryPath = 1006;
inline constexpr std::uint32_t kButtonInstall = 1;
inline constexpr std::uint32_t kButtonUninstall = 1001;
inline constexpr std::uint32_t kButtonCancel = 2;
inline constexpr std::uint32_t kButtonAbout = 1008;
inline constexpr std::uint32_t kStatusLine = 1007;

inline constexpr std::uint32_t kProductInfoDialogId = 6001;
inline constexpr std::uint32_t kLogoArea = 1010;
inline constexpr std::uint32_t kButtonOk = 1;
inline constexpr std::uint32_t kButtonLicence = 1011;
inline constexpr std::uint32_t kLicenceBoxId = 20;

inline constexpr std::uint32_t kLogoBitmapId = 2;
inline constexpr std::uint32_t kProgramPointerId = 1;

// The progress texts of an installation, a block of consecutive ids.
inline constexpr std::uint32_t kTextRegisteringCalendar = 1024;
inline constexpr std::uint32_t kTextAskCalendarClass = 1025;
inline constexpr std::uint32_t kTextPreparingClasses = 1026;
inline constexpr std::uint32_t kTextCreatingFolders = 1027;
inline constexpr std::uint32_t kTextInstallFolderTitle = 1028;
inline constexpr std::uint32_t kTextPlacesFolderTitle = 1029;
inline constexpr std::uint32_t kTextEventsFolderTitle = 1030;
inline constexpr std::uint32_t kTextRegisteringAlarmAndTime = 1031;
inline constexpr std::uint32_t kTextAskTimeClass = 1032;
inline constexpr std::uint32_t kTextAskAlarmClass = 1033;
inline constexpr std::uint32_t kTextRegisteringPlace = 1034;
inline constexpr std::uint32_t kTextAskPlaceClass = 1035;
inline constexpr std::uint32_t kTextCreatingPlaces = 1036;
inline constexpr std::uint32_t kFirstProgressText = kTextRegisteringCalendar;
inline constexpr std::uint32_t kProgressTextCount = kTextCreatingPlaces - kFirstProgressText + 1;

// The general texts, another block of consecutive ids.
inline constexpr std::uint32_t kTextProgramException = 256;
inline constexpr std::uint32_t kTextCopyFailed = 257;
inline constexpr std::uint32_t kTextConfirmReinstall = 258;
inline constexpr std::uint32_t kTextConfirmInstall = 259;
inline constexpr std::uint32_t kTextAskDeleteFiles = 260;
inline constexpr std::uint32_t kTextSourcesUnreadable = 261;
inline constexpr std::uint32_t kTextUnsupportedVersion = 262;
inline constexpr std::uint32_t kTextProductName = 263;
inline constexpr std::uint32_t kTextVersionLine = 264;
inline constexpr std::uint32_t kTextInvalidPath = 265;
inline constexpr std::uint32_t kTextInstallerCaption = 266;
inline constexpr std::uint32_t kTextUninstalled = 267;
inline constexpr std::uint32_t kTextCopyright = 268;
inline constexpr std::uint32_t kTextLeftEmpty = 269;  // stored empty: shown as the missing-text
inline constexpr std::uint32_t kTextInstallFailed = 270;
inline constexpr std::uint32_t kTextInstalled = 271;
inline constexpr std::uint32_t kTextCopying = 272;
inline constexpr std::uint32_t kTextLoading = 273;
inline constexpr std::uint32_t kTextModuleNotFound = 274;
inline constexpr std::uint32_t kTextModuleCorrupted = 275;
inline constexpr std::uint32_t kTextModuleLoadFailed = 276;
inline constexpr std::uint32_t kTextInstalledWithErrors = 277;
inline constexpr std::uint32_t kTextInstalledWithErrorCount = 278;
inline constexpr std::uint32_t kFirstGeneralText = kTextProgramException;
inline constexpr std::uint32_t kGeneralTextCount = kTextInstalledWithErrorCount - kFirstGeneralText + 1;

// The texts of the installer's safeguards (one installation at a time, an uninstallation that
// did not finish, files that stay, a directory that cannot be used), a third block after the
// general texts, so that a translation of the string table translates them too.
inline constexpr std::uint32_t kTextAnotherInstallation = 279;
inline constexpr std::uint32_t kTextUninstallIncomplete = 280;
inline constexpr std::uint32_t kTextAskUninstallAgain = 281;
inline constexpr std::uint32_t kTextFilesLeft = 282;
inline constexpr std::uint32_t kTextFilesNotDeleted = 283;
inline constexpr std::uint32_t kTextFileInUse = 284;
inline constexpr std::uint32_t kTextFileNotDeleted = 285;
inline constexpr std::uint32_t kTextDirectoryEmpty = 286;
inline constexpr std::uint32_t kTextDirectoryNotFull = 287;
inline constexpr std::uint32_t kFirstSafeguardText = kTextAnotherInstallation;
inline constexpr std::uint32_t kSafeguardTextCount = kTextDirectoryNotFull - kFirstSafeguardText + 1;

// The texts the installer's steps word themselves: the later steps of the worker and its result,
// the uninstall sequence, the first button and the licence notice. They are no catalogue
// messages, only string resources as these are, a fourth block, so that a language words them too.
inline constexpr std::uint32_t kTextStatusEvents = 512;
inline constexpr std::uint32_t kTextAskEventClass = 513;
inline constexpr std::uint32_t kTextStatusCalendar = 514;
inline constexpr std::uint32_t kTextAskCalendarClassAgain = 515;
inline constexpr std::uint32_t kTextAskCalendar = 516;
inline constexpr std::uint32_t kTextStatusPerson = 517;
inline constexpr std::uint32_t kTextAskPerson = 518;
inline constexpr std::uint32_t kTextStatusAddressBook = 519;
inline constexpr std::uint32_t kTextStatusSucceeded = 520;
inline constexpr std::uint32_t kTextStatusWithErrors = 521;
inline constexpr std::uint32_t kTextStatusFailed = 522;
inline constexpr std::uint32_t kTextBoxSucceeded = 523;
inline constexpr std::uint32_t kTextBoxWithErrorCount = 524;
inline constexpr std::uint32_t kTextConfirmUninstall = 525;
inline constexpr std::uint32_t kTextDeletingAlarm = 526;
inline constexpr std::uint32_t kTextDeletingTemplates = 527;
inline constexpr std::uint32_t kTextDeletingFolders = 528;
inline constexpr std::uint32_t kTextDeletingPlaces = 529;
inline constexpr std::uint32_t kTextDeletingInstallFolder = 530;
inline constexpr std::uint32_t kTextDeregistering = 531;
inline constexpr std::uint32_t kTextButtonInstall = 532;
inline constexpr std::uint32_t kTextButtonReinstall = 533;
inline constexpr std::uint32_t kTextLicenceCaption = 534;
inline constexpr std::uint32_t kTextLicenceNotice = 535;
inline constexpr std::uint32_t kFirstFixedText = kTextStatusEvents;
inline constexpr std::uint32_t kFixedTextCount = kTextLicenceNotice - kFirstFixedText + 1;

// Texts that are data, not words: the product's name and the titles of the folders it creates,
// which the product and a reinstallation know them by. Every language shows them as they are.
inline constexpr std::uint32_t kUntranslatedTexts[] = {kTextProductName, kTextInstallFolderTitle,
                                                        kTextPlacesFolderTitle, kTextEventsFolderTitle};
