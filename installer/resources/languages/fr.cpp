// The installer in French. Written in UTF-8, stored in code page 850; every text has the
// placeholders and the "~" mnemonic of its English one. A no-break space stands before "?", ":"
// and ";" and inside the guillemets, as French typography sets them, so that no line begins
// with one. The dialog is wider than the English: French buttons need the room.
#include <iterator>

#include "installer/common/ids.h"
#include "installer/resources/resources.h"

namespace {

using arvos::window::operator""_cp850;
using arvos::window::DialogText;
using arvos::window::StringResource;

// The texts may use only characters that code page 850 has: guillemets and capitals such as É and
// À are in it, while the œ ligature and the curly apostrophe are not, so apostrophes here are
// straight. kTextAskUninstallAgain quotes the caption of kButtonUninstall, « Désinstaller », and
// must change with it. kTextButtonInstall likewise repeats the caption given to kButtonInstall in
// kDialogTexts. Paragraphs break with "\r\r" except in kTextConfirmUninstall and
// kTextLicenceNotice, which use "\n\n" as their English texts do. The folder titles and
// kTextProductName have no French row.
constexpr StringResource kStrings[] = {
    {kTextRegisteringCalendar, "Enregistrement du calendrier et du carnet d'adresses..."_cp850},
    {kTextAskCalendarClass, "Impossible d'enregistrer la classe Calendrier. Continuer ?"_cp850},
    {kTextPreparingClasses, "Préparation de l'enregistrement des classes du calendrier..."_cp850},
    {kTextCreatingFolders, "Création des dossiers du calendrier..."_cp850},
    {kTextRegisteringAlarmAndTime, "Enregistrement des classes Alarme et Heure..."_cp850},
    {kTextAskTimeClass, "Impossible d'enregistrer la classe Heure. Continuer ?"_cp850},
    {kTextAskAlarmClass, "Impossible d'enregistrer la classe Alarme. Continuer ?"_cp850},
    {kTextRegisteringPlace, "Enregistrement de la classe Lieu..."_cp850},
    {kTextAskPlaceClass, "Impossible d'enregistrer la classe Lieu. Continuer ?"_cp850},
    {kTextCreatingPlaces, "Création des lieux..."_cp850},

    {kTextProgramException,
     "L'installation a été interrompue par une exception du programme dans le fichier source %0, ligne %2.\r\r"
     "Veuillez signaler ce problème à l'auteur."_cp850},
    {kTextCopyFailed,
     "FileCopy a échoué avec le code retour %0. Tapez HELP SYS%1 à l'invite de commande d'Arvos pour obtenir "
     "la liste des causes possibles de l'erreur."_cp850},
    {kTextConfirmReinstall,
     "%0 va être réinstallé.\r\r%1 sera copié dans %2 et %3 sera copié dans %4.\r\rContinuer ?"_cp850},
    {kTextConfirmInstall, "%0 va être installé.\r\r%1 sera copié dans %2 et %3 sera copié dans %4.\r\rContinuer ?"_cp850},
    {kTextAskDeleteFiles, "Désinstallation réussie.\r\rVoulez-vous supprimer %0 et %1 ?"_cp850},
    {kTextSourcesUnreadable,
     "Impossible d'accéder à %0 et à %1. Ces fichiers doivent se trouver dans le même répertoire que %2 et "
     "être accessibles en lecture.\r\rVeuillez vérifier, puis relancer l'installation."_cp850},
    {kTextUnsupportedVersion,
     "Ce système n'exécute pas Arvos Kite. %0 n'est pas pris en charge par les autres versions d'Arvos.\r\r"
     "Voulez-vous tout de même poursuivre l'installation ?"_cp850},
    {kTextVersionLine, "Version %0 (%1, %2)"_cp850},
    {kTextInvalidPath, "Le chemin « %0 » n'est pas valide."_cp850},
    {kTextInstallerCaption, "Ovani - Installation (%0)"_cp850},
    {kTextUninstalled, "Désinstallation réussie."_cp850},
    {kTextCopyright,
     "Ovani est protégé par le droit d'auteur. Tous droits réservés par l'auteur d'Ovani.\r\r"
     "Ovani ne peut être utilisé que selon les conditions de son contrat de licence avec l'auteur.\r\r"
     "Contact : The Ovani Author, ovani-author@example.invalid"_cp850},
    {kTextLeftEmpty, ""},
    {kTextInstallFailed, "L'installation a échoué."_cp850},
    {kTextInstalled, "Installation réussie."_cp850},
    {kTextCopying, "Copie de %0 et de %1..."_cp850},
    {kTextLoading, "Chargement de %0..."_cp850},
    {kTextModuleNotFound, "DLL « %0 » introuvable."_cp850},
    {kTextModuleCorrupted,
     "La DLL « %0 » est endommagée. Vérifiez qu'elle a été téléchargée correctement, puis réessayez."_cp850},
    {kTextModuleLoadFailed,
     "ModuleLoad a échoué avec le code retour %0. Tapez HELP SYS%1 à l'invite de commande d'Arvos pour "
     "obtenir la liste des causes possibles de l'erreur."_cp850},
    {kTextInstalledWithErrors, "Installation terminée avec des erreurs."_cp850},
    {kTextInstalledWithErrorCount, "Installation terminée avec %0 erreur(s)."_cp850},

    {kTextAnotherInstallation, "Une autre installation de %0 est en cours. Réessayez lorsqu'elle sera terminée."_cp850},
    {kTextUninstallIncomplete, "La désinstallation n'est pas terminée."_cp850},
    {kTextAskUninstallAgain,
     "La désinstallation n'est pas terminée : des éléments de %0 sont encore installés.\r\r"
     "Choisissez de nouveau « Désinstaller » pour la terminer."_cp850},
    {kTextFilesLeft, "Désinstallation réussie. Certains fichiers n'ont pas été supprimés."_cp850},
    {kTextFilesNotDeleted, "Ces fichiers n'ont pas été supprimés :\r\r%0"_cp850},
    {kTextFileInUse, "%0 (en cours d'utilisation ou accès refusé)"_cp850},
    {kTextFileNotDeleted, "%0 (code retour %1)"_cp850},
    {kTextDirectoryEmpty,
     "Le répertoire de %0 est vide ; la suppression des fichiers installés n'a donc pas été proposée."_cp850},
    {kTextDirectoryNotFull,
     "Le répertoire « %0 » n'est pas un chemin complet avec une lettre de lecteur ; la suppression des "
     "fichiers installés n'a donc pas été proposée."_cp850},

    {kTextStatusEvents, "Enregistrement et création des événements..."_cp850},
    {kTextAskEventClass, "Impossible d'enregistrer la classe Événement. Continuer ?"_cp850},
    {kTextStatusCalendar, "Enregistrement et création du calendrier..."_cp850},
    {kTextAskCalendarClassAgain, "Impossible d'enregistrer la classe Calendrier. Continuer ?"_cp850},
    {kTextAskCalendar, "Impossible de créer le calendrier. Continuer ?"_cp850},
    {kTextStatusPerson, "Enregistrement des classes Carnet d'adresses et Personne..."_cp850},
    {kTextAskPerson, "Impossible d'enregistrer les classes Carnet d'adresses et Personne. Continuer ?"_cp850},
    {kTextStatusAddressBook, "Création du carnet d'adresses..."_cp850},
    {kTextStatusSucceeded, "Installation réussie."_cp850},
    {kTextStatusWithErrors, "Installation terminée avec des erreurs."_cp850},
    {kTextStatusFailed, "L'installation a échoué."_cp850},
    {kTextBoxSucceeded, "Le calendrier a été installé avec succès."_cp850},
    {kTextBoxWithErrorCount, "Installation terminée avec %0 erreur(s)."_cp850},
    {kTextConfirmUninstall,
     "Ovani va être désinstallé. Assurez-vous que tous les objets Calendrier, Événement, Lieu, Carnet "
     "d'adresses et Personne ont été supprimés avant de choisir « Oui » pour continuer.\n\nRemarque : "
     "il n'est pas nécessaire de désinstaller Ovani pour passer à une version plus récente. Pour plus de "
     "détails, consultez le fichier README.TXT."_cp850},
    {kTextDeletingAlarm, "Suppression de l'objet Alarme..."_cp850},
    {kTextDeletingTemplates,
     "Suppression des modèles Calendrier, Événement, Lieu, Carnet d'adresses et Personne..."_cp850},
    {kTextDeletingFolders, "Suppression des dossiers du calendrier..."_cp850},
    {kTextDeletingPlaces, "Suppression des objets Lieu..."_cp850},
    {kTextDeletingInstallFolder, "Suppression du dossier d'installation du calendrier..."_cp850},
    {kTextDeregistering, "Annulation de l'enregistrement des classes du calendrier..."_cp850},
    {kTextButtonInstall, "~Installer"_cp850},
    {kTextButtonReinstall, "~Réinstaller"_cp850},
    {kTextLicenceCaption, "Ovani - Licence"_cp850},
    {kTextLicenceNotice,
     "Le calendrier Ovani pour Arvos. Copyright (C) The Ovani Author. Tous droits réservés.\n\n"
     "Vous pouvez installer et utiliser cette copie d'Ovani sur autant d'ordinateurs que vous le souhaitez, "
     "à titre privé ou professionnel, et en donner gratuitement des copies non modifiées. Vous ne pouvez ni "
     "la vendre, ni la louer, ni la modifier ; elle est fournie sans aucune garantie.\n\n"
     "Ovani a été écrit par The Ovani Author, qui remercie tous ceux qui ont envoyé idées, rapports et "
     "corrections.\n\n"
     "Version 3.0m"_cp850},
};

// The dialogs, 21 units wider than the English one, their controls widened or moved to match.
constexpr DialogText kDialogTexts[] = {
    {kInstallerDialogId, 0, "%0 - Installation"_cp850, 58, 22, 221, 124},
    {kInstallerDialogId, kPromptText,
     "Veuillez indiquer le chemin dans lequel installer %0, lettre de lecteur comprise."_cp850, 14, 83, 195, 30},
    {kInstallerDialogId, kFieldModuleDir, nullptr, 16, 71, 131, 8},
    {kInstallerDialogId, kFieldHelpDir, nullptr, 16, 56, 131, 8},
    {kInstallerDialogId, kLabelModule, "DLL", 153, 71, 62, 8},
    {kInstallerDialogId, kLabelHelp, "HLP", 153, 56, 62, 8},
    {kInstallerDialogId, kFieldUseLibraryPath, "Utiliser le chemin ~LIBPATH de CONFIG.SYS"_cp850, 6, 38, 211, 10},
    {kInstallerDialogId, kButtonInstall, "~Installer"_cp850, 6, 22, 52, 14},
    {kInstallerDialogId, kButtonUninstall, "~Désinstaller"_cp850, 61, 22, 56, 14},
    {kInstallerDialogId, kButtonCancel, "~Annuler"_cp850, 120, 22, 40, 14},
    {kInstallerDialogId, kButtonAbout, "À ~propos..."_cp850, 163, 22, 52, 14},
    {kInstallerDialogId, kStatusLine, nullptr, 4, 1, 207, 15},

    {kProductInfoDialogId, 0, "Ovani - Informations sur le produit"_cp850},
    {kProductInfoDialogId, kLogoArea, "Impossible de charger l'image bitmap d'Ovani."_cp850},
    {kProductInfoDialogId, kButtonOk, "OK"_cp850},
    {kProductInfoDialogId, kButtonLicence, "Licence..."_cp850},
};

}  // namespace

// This declaration gives the constant external linkage; a const definition alone would be visible
// only inside this source file. The tables it points to can stay in the unnamed namespace, since
// other code reaches them through the pointers in this object, and they have static storage, so
// the pointers hold for the whole run.
extern const arvos::window::LanguageResources Language_fr;
// The code page given here describes the bytes that _cp850 produces, so the two change together.
// The installer dialog grows from 200 to 221 units, and the 21 extra units go to the entry fields,
// 110 to 131, which pushes their labels from 132 to 153. The buttons keep gaps of 3: Install
// covers 6 to 58, the next starts at 61, and the last ends at 215, 6 short of the edge. Mnemonics
// must differ within the dialog: I, D, A, P and L are taken here, and R by kTextButtonReinstall.
// The product information rows give texts without positions.
const arvos::window::LanguageResources Language_fr = {
    "fr", 850, kStrings, std::size(kStrings), kDialogTexts, std::size(kDialogTexts),
};
