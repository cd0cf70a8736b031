/*
 * Brings the installer from its arguments to a running dialog. The text catalogues are loaded
 * first, since the boxes that refuse a start take their words from them. Then come the window
 * system's anchor and queue, the checks and the default paths, and last the dialog, after whose
 * modal loop the program returns. A refused check leaves through EarlyEnd. Arguments turn the run
 * unattended: they fill the dialog's fields, and a posted message starts the installation.
 */
#include "installer/startup/startup.h"

#include <cstring>

#include "installer/common/paths.h"
#include "installer/common/services.h"
#include "installer/common/state.h"
#include "installer/common/texts.h"
#include "installer/common/window_services.h"
#include "installer/dialogs/installer_dialog.h"
#include "installer/dialogs/product_info.h"
#include "installer/startup/single_installation.h"

namespace {

// The second button, No, is preselected, so pressing Enter by reflex does not go on.
constexpr std::uint32_t kBoxStyleWarningYesNo =
    kBoxYesNo | kBoxIconWarning | kBoxDefault2 |
    kBoxMovable;
constexpr std::uint32_t kBoxStyleErrorEnter =
    kBoxEnter | kBoxIconError | kBoxMovable;

// Arvos Kite, 20.30, and later.
bool SupportedVersion(std::uint32_t major, std::uint32_t minor) { return major > 20 || (major == 20 && minor >= 30); }

// Versions 20.30 and 21.0 pass without a word; 20.29 brings up the question, and any answer but
// Yes ends the start.
bool VersionAccepted() {
  std::uint32_t major = 0, minor = 0;
  SystemQueryVersion(&major, &minor);
  if (SupportedVersion(major, minor)) return true;
  char text[kLoadBufferSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextUnsupportedVersion), CatalogueText(kTextProductName));
  return MessageBox(kDesktop, 0, text, CatalogueText(kTextInstallerCaption), 0, kBoxStyleWarningYesNo) ==
         kAnswerYes;
}

// The targets default to the window-system library's folder; without that library they stay
// empty. The sources depend on argument 0 alone, so they are computed in any case.
void SetDefaultPaths(const char* argument0) {
  ModuleHandle library = 0;
  char libraryPath[kDirectorySize] = "";
  if (TryLoadModule(nullptr, 0, "ZLWIN", &library) == 0) {
    ModuleQueryFileName(library, sizeof libraryPath, libraryPath);
    ModuleFree(library);
  }
  ComputeDefaultPaths(libraryPath, argument0);
}

// Expands a text of the dialog (its title, or a control's) with the product name.
void FillProductName(WindowHandle dialog, std::uint32_t controlId) {
  char pattern[1024];
  char text[1024];
  // The window's present text is itself the pattern, so it is expanded in place; an id of 0 means
  // the dialog's title.
  if (controlId) ControlQueryText(dialog, controlId, sizeof pattern, pattern);
  else WindowQueryText(dialog, sizeof pattern, pattern);
  ExpandPlaceholders(text, sizeof text, pattern, CatalogueText(kTextProductName));
  if (controlId) ControlSetText(dialog, controlId, text);
  else WindowSetText(dialog, text);
}

// Reads arguments[1] unchecked, so argumentCount must be at least 2.
void RequestUnattendedInstall(WindowHandle dialog, int argumentCount, char** arguments) {
  if (strcasecmp(arguments[1], "/USELIBPATH") == 0) ControlSetCheck(dialog, kFieldUseLibraryPath, true);
  else ControlSetText(dialog, kFieldModuleDir, arguments[1]);
  if (argumentCount > 2) ControlSetText(dialog, kFieldHelpDir, arguments[2]);
  // Posted, not sent: it waits in the queue until DialogProcess fetches it, when the fields are
  // filled.
  MessagePost(dialog, MSG_START_INSTALL, 0, 0);
}

// Needs the source paths in InstallerState, so SetDefaultPaths must have run.
bool SourcesReadable(const char* argument0) {
  if (FileCanRead(InstallerState.sourceModulePath) && FileCanRead(InstallerState.sourceHelpPath)) return true;
  char text[kLoadBufferSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextSourcesUnreadable), kModuleFileName, kHelpFileName, argument0);
  MessageBox(kDesktop, 0, text, CatalogueText(kTextInstallerCaption), 0, kBoxStyleErrorEnter);
  return false;
}

// Undoes the start in reverse, the queue before the anchor it was created on; the exit code is
// still 0.
int EarlyEnd(AnchorHandle anchor, QueueHandle queue) {
  QueueDestroy(queue);
  WindowTerminate(anchor);
  return 0;
}

}  // namespace

int InstallerEntry(int argumentCount, char** arguments) {
  LoadCatalogue(ProgressTable);
  LoadCatalogue(GeneralTable);
  LoadCatalogue(SafeguardTable);
  LoadCatalogue(FixedTextTable);
  FormatInstallerCaption();
  if (argumentCount > 1) InstallerState.unattended = 1;
  AnchorHandle anchor = WindowInitialize(0);
  QueueHandle queue = QueueCreate(anchor, 0);
  EventCreate(&InstallerState.pauseEvent);
  if (!OnlyInstallation()) return EarlyEnd(anchor, queue);
  if (!VersionAccepted()) return EarlyEnd(anchor, queue);
  const char* argument0 = argumentCount > 0 ? arguments[0] : "";
  SetDefaultPaths(argument0);
  RunProductInfo(0, 1);

  WindowHandle dialog = DialogLoad(kDesktop, 0, InstallerDialogProc, 0, kInstallerDialogId, nullptr);
  FillProductName(dialog, 0);
  FillProductName(dialog, kPromptText);
  // An unattended run skips the check of the sources and the box it would show.
  if (InstallerState.unattended) RequestUnattendedInstall(dialog, argumentCount, arguments);
  else if (!SourcesReadable(argument0)) return EarlyEnd(anchor, queue);
  CentreOnScreen(dialog, false);
  DialogProcess(dialog);
  return 0;
}
