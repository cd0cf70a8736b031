// The installer in German. Written in UTF-8, stored in code page 850; every text has the
// placeholders and the "~" mnemonic of its English one. The dialog is wider than the English:
// German buttons need the room.
#include <iterator>

#include "installer/common/ids.h"
#include "installer/resources/resources.h"

namespace {

using arvos::window::operator""_cp850;
using arvos::window::DialogText;
using arvos::window::StringResource;

// Rows are tied to their texts by id. Four ids of StringResources have no row here: the three
// folder titles and kTextProductName. Keep the placeholder numbers even where one is skipped:
// kTextProgramException uses %0 and %2 but no %1, as in English. A text split over several
// literals carries _cp850 on the last one only; C++ joins the pieces first, so the suffix covers
// them all. Joining adds no blank, which is why pieces end in a space. Straight quotation marks
// are used because code page 850 has no German low and high ones.
constexpr StringResource kStrings[] = {
    {kTextRegisteringCalendar, "Kalender und Adressbuch werden registriert..."_cp850},
    {kTextAskCalendarClass, "Die Kalenderklasse konnte nicht registriert werden. Fortfahren?"_cp850},
    {kTextPreparingClasses, "Die Registrierung der Kalenderklassen wird vorbereitet..."_cp850},
    {kTextCreatingFolders, "Kalenderordner werden erstellt..."_cp850},
    {kTextRegisteringAlarmAndTime, "Alarm- und Zeitklasse werden registriert..."_cp850},
    {kTextAskTimeClass, "Die Zeitklasse konnte nicht registriert werden. Fortfahren?"_cp850},
    {kTextAskAlarmClass, "Die Alarmklasse konnte nicht registriert werden. Fortfahren?"_cp850},
    {kTextRegisteringPlace, "Ortsklasse wird registriert..."_cp850},
    {kTextAskPlaceClass, "Die Ortsklasse konnte nicht registriert werden. Fortfahren?"_cp850},
    {kTextCreatingPlaces, "Orte werden erstellt..."_cp850},

    {kTextProgramException,
     "Die Installation wurde durch eine Programmausnahme in der Quelldatei %0, Zeile %2, unterbrochen.\r\r"
     "Bitte melden Sie dieses Problem dem Autor."_cp850},
    {kTextCopyFailed,
     "FileCopy ist mit dem Rückgabecode %0 fehlgeschlagen. Geben Sie an einer Arvos-Eingabeaufforderung "
     "HELP SYS%1 ein, um eine Liste möglicher Fehlerursachen zu erhalten."_cp850},
    {kTextConfirmReinstall, "%0 wird jetzt neu installiert.\r\r%1 wird nach %2 und %3 nach %4 kopiert.\r\rFortfahren?"_cp850},
    {kTextConfirmInstall, "%0 wird jetzt installiert.\r\r%1 wird nach %2 und %3 nach %4 kopiert.\r\rFortfahren?"_cp850},
    {kTextAskDeleteFiles, "Erfolgreich deinstalliert.\r\rMöchten Sie %0 und %1 löschen?"_cp850},
    {kTextSourcesUnreadable,
     "Auf %0 und %1 kann nicht zugegriffen werden. Diese Dateien müssen im selben Verzeichnis wie %2 "
     "liegen und lesbar sein.\r\rBitte prüfen Sie dies und starten Sie die Installation erneut."_cp850},
    {kTextUnsupportedVersion,
     "Auf diesem System läuft nicht Arvos Kite. %0 wird unter anderen Versionen von Arvos nicht "
     "unterstützt.\r\rMöchten Sie die Installation trotzdem fortsetzen?"_cp850},
    {kTextVersionLine, "Version %0 (%1, %2)"_cp850},
    {kTextInvalidPath, "Der Pfad \"%0\" ist ungültig."_cp850},
    {kTextInstallerCaption, "Ovani - Installation (%0)"_cp850},
    {kTextUninstalled, "Erfolgreich deinstalliert."_cp850},
    {kTextCopyright,
     "Ovani ist urheberrechtlich geschützt. Alle Rechte liegen beim Autor von Ovani.\r\r"
     "Ovani darf nur gemäß den Bedingungen des Lizenzvertrags mit dem Autor verwendet werden.\r\r"
     "Kontakt: The Ovani Author, ovani-author@example.invalid"_cp850},
    {kTextLeftEmpty, ""},
    {kTextInstallFailed, "Die Installation war nicht erfolgreich."_cp850},
    {kTextInstalled, "Erfolgreich installiert."_cp850},
    {kTextCopying, "%0 und %1 werden kopiert..."_cp850},
    {kTextLoading, "%0 wird geladen..."_cp850},
    {kTextModuleNotFound, "Die DLL \"%0\" wurde nicht gefunden."_cp850},
    {kTextModuleCorrupted,
     "Die DLL \"%0\" ist beschädigt. Prüfen Sie, ob sie vollständig heruntergeladen wurde, und versuchen "
     "Sie es erneut."_cp850},
    {kTextModuleLoadFailed,
     "ModuleLoad ist mit dem Rückgabecode %0 fehlgeschlagen. Geben Sie an einer Arvos-Eingabeaufforderung "
     "HELP SYS%1 ein, um eine Liste möglicher Fehlerursachen zu erhalten."_cp850},
    {kTextInstalledWithErrors, "Mit Fehlern installiert."_cp850},
    {kTextInstalledWithErrorCount, "Mit %0 Fehler(n) installiert."_cp850},

    {kTextAnotherInstallation,
     "Es läuft bereits eine andere Installation von %0. Versuchen Sie es erneut, wenn sie beendet ist."_cp850},
    {kTextUninstallIncomplete, "Die Deinstallation wurde nicht abgeschlossen."_cp850},
    {kTextAskUninstallAgain,
     "Die Deinstallation wurde nicht abgeschlossen: Teile von %0 sind noch installiert.\r\r"
     "Wählen Sie erneut \"Deinstallieren\", um sie abzuschließen."_cp850},
    {kTextFilesLeft, "Erfolgreich deinstalliert. Nicht alle Dateien wurden gelöscht."_cp850},
    {kTextFilesNotDeleted, "Diese Dateien wurden nicht gelöscht:\r\r%0"_cp850},
    {kTextFileInUse, "%0 (wird verwendet oder Zugriff verweigert)"_cp850},
    {kTextFileNotDeleted, "%0 (Rückgabecode %1)"_cp850},
    {kTextDirectoryEmpty,
     "Das Verzeichnis für %0 ist leer. Das Löschen der installierten Dateien wurde daher nicht angeboten."_cp850},
    {kTextDirectoryNotFull,
     "Das Verzeichnis \"%0\" ist kein vollständiger Pfad mit Laufwerksbuchstaben. Das Löschen der "
     "installierten Dateien wurde daher nicht angeboten."_cp850},

    {kTextStatusEvents, "Termine werden registriert und erstellt..."_cp850},
    {kTextAskEventClass, "Die Terminklasse konnte nicht registriert werden. Fortfahren?"_cp850},
    {kTextStatusCalendar, "Kalender wird registriert und erstellt..."_cp850},
    {kTextAskCalendarClassAgain, "Die Kalenderklasse konnte nicht registriert werden. Fortfahren?"_cp850},
    {kTextAskCalendar, "Der Kalender konnte nicht erstellt werden. Fortfahren?"_cp850},
    {kTextStatusPerson, "Adressbuch- und Personenklasse werden registriert..."_cp850},
    {kTextAskPerson, "Die Adressbuch- und Personenklasse konnten nicht registriert werden. Fortfahren?"_cp850},
    {kTextStatusAddressBook, "Adressbuch wird erstellt..."_cp850},
    {kTextStatusSucceeded, "Erfolgreich installiert."_cp850},
    {kTextStatusWithErrors, "Mit Fehlern installiert."_cp850},
    {kTextStatusFailed, "Die Installation war nicht erfolgreich."_cp850},
    {kTextBoxSucceeded, "Der Kalender wurde erfolgreich installiert."_cp850},
    {kTextBoxWithErrorCount, "Mit %0 Fehler(n) installiert."_cp850},
    {kTextConfirmUninstall,
     "Ovani wird jetzt deinstalliert. Vergewissern Sie sich, dass alle Kalender-, Termin-, Orts-, Adressbuch- "
     "und Personenobjekte gelöscht sind, bevor Sie zum Fortfahren \"Ja\" wählen.\n\nHinweis: Für ein Upgrade "
     "auf eine neuere Version von Ovani müssen Sie nicht deinstallieren. Einzelheiten finden Sie in der Datei "
     "README.TXT."_cp850},
    {kTextDeletingAlarm, "Alarmobjekt wird gelöscht..."_cp850},
    {kTextDeletingTemplates, "Kalender-, Termin-, Orts-, Adressbuch- und Personenvorlagen werden gelöscht..."_cp850},
    {kTextDeletingFolders, "Kalenderordner werden gelöscht..."_cp850},
    {kTextDeletingPlaces, "Ortsobjekte werden gelöscht..."_cp850},
    {kTextDeletingInstallFolder, "Installationsordner des Kalenders wird gelöscht..."_cp850},
    {kTextDeregistering, "Registrierung der Kalenderklassen wird aufgehoben..."_cp850},
    {kTextButtonInstall, "~Installieren"_cp850},
    {kTextButtonReinstall, "~Neu installieren"_cp850},
    {kTextLicenceCaption, "Ovani - Lizenz"_cp850},
    {kTextLicenceNotice,
     "Der Kalender Ovani für Arvos. Copyright (C) The Ovani Author. Alle Rechte vorbehalten.\n\n"
     "Sie dürfen diese Kopie von Ovani auf beliebig vielen Computern privat oder geschäftlich installieren "
     "und nutzen und unveränderte Kopien kostenlos weitergeben. Verkauf, Vermietung und Änderung sind nicht "
     "gestattet; Ovani wird ohne jede Gewährleistung bereitgestellt.\n\n"
     "Ovani wurde von The Ovani Author geschrieben, der allen dankt, die Ideen, Berichte und Korrekturen "
     "geschickt haben.\n\n"
     "Version 3.0m"_cp850},
};

// The dialogs, 40 units wider than the English one, their controls widened or moved to match.
constexpr DialogText kDialogTexts[] = {
    {kInstallerDialogId, 0, "%0 - Installation"_cp850, 58, 22, 241, 124},
    {kInstallerDialogId, kPromptText,
     "Bitte geben Sie den Pfad ein, in dem %0 installiert werden soll, einschließlich des "
     "Laufwerksbuchstabens."_cp850,
     14, 83, 214, 30},
    {kInstallerDialogId, kFieldModuleDir, nullptr, 16, 71, 150, 8},
    {kInstallerDialogId, kFieldHelpDir, nullptr, 16, 56, 150, 8},
    {kInstallerDialogId, kLabelModule, "DLL", 172, 71, 62, 8},
    {kInstallerDialogId, kLabelHelp, "HLP", 172, 56, 62, 8},
    {kInstallerDialogId, kFieldUseLibraryPath, "Pfad aus ~LIBPATH in der CONFIG.SYS verwenden"_cp850, 6, 38, 230, 10},
    {kInstallerDialogId, kButtonInstall, "~Installieren"_cp850, 6, 22, 72, 14},
    {kInstallerDialogId, kButtonUninstall, "~Deinstallieren"_cp850, 81, 22, 64, 14},
    {kInstallerDialogId, kButtonCancel, "~Abbrechen"_cp850, 148, 22, 44, 14},
    {kInstallerDialogId, kButtonAbout, "Ü~ber..."_cp850, 195, 22, 40, 14},
    {kInstallerDialogId, kStatusLine, nullptr, 4, 1, 226, 15},

    {kProductInfoDialogId, 0, "Ovani - Produktinformation"_cp850},
    {kProductInfoDialogId, kLogoArea, "Die Ovani-Bitmap konnte nicht geladen werden."_cp850},
    {kProductInfoDialogId, kButtonOk, "OK"_cp850},
    {kProductInfoDialogId, kButtonLicence, "Lizenz..."_cp850},
};

}  // namespace

// A const object at namespace scope has internal linkage in C++ unless it was declared extern
// first. resources.h does not declare this one, so without this line the name would be private to
// this source file and code elsewhere that refers to Language_de would not link.
extern const arvos::window::LanguageResources Language_de;
// The 850 must agree with the _cp850 suffix on the texts. Both counts come from std::size, so a
// new row needs no other edit. In kDialogTexts control id 0 stands for the dialog itself, and a
// null text goes with a control whose template text is empty. The button row shows how widths are
// chosen: Install starts at 6 and is 72 wide, ending at 78, and 3 units later the next begins at
// 81; the last ends at 235, leaving 6 of the 241. Widening one button means moving those after it.
const arvos::window::LanguageResources Language_de = {
    "de", 850, kStrings, std::size(kStrings), kDialogTexts, std::size(kDialogTexts),
};
