/*
 * Runs the installer's main dialog as one message procedure. An installation passes through three
 * messages: MSG_START_INSTALL reads the fields and asks for confirmation, MSG_INSTALL_RUNNING
 * locks the buttons, and MSG_INSTALL_ENDED unlocks them, also after a declined request.
 * InstallerState.busy spans the first to the last and decides which pointer is shown. Uninstalling
 * has no such stages: it runs to its end inside the command message and then reports one of its
 * outcomes.
 */
#include "dialogs/installer_dialog.h"

#include <cstdio>
#include <cstring>

#include "common/names.h"
#include "common/state.h"
#include "common/texts.h"
#include "common/windows.h"
#include "dialogs/install_request.h"
#include "dialogs/product_info.h"
#include "removal/detection.h"
#include "removal/uninstall.h"

namespace {

constexpr std::size_t kTextSize = 512;
constexpr std::size_t kTitleSize = 256;
// The delete prompt and the report of files left carry two paths of up to 269 characters:
// this holds either whole.
constexpr std::size_t kDeletePromptSize = 1024;

// The dialog's own texts for an uninstallation that left something behind.
constexpr const char* kStatusNotDeleted = "Successfully uninstalled.  Not every file was deleted.";
constexpr const char* kNotDeleted = "These files were not deleted:\r\r";
constexpr const char* kStatusIncomplete = "Uninstallation did not complete.";
constexpr const char* kIncomplete =
    "The uninstallation did not complete: parts of %0 are still installed.\r\rChoose Uninstall again to finish it.";

// Close, the system menu's item, follows the Cancel button.
void SetCloseItemDisabled(WindowHandle window, bool disabled) {
  // The mask names the disabled bit alone, so the item's other attributes stay as they are; the
  // value is that same bit to set it or 0 to clear it.
  MenuSetItemAttr(ControlWindow(window, kSystemMenu), kMenuItemClose, true,
                  kMenuItemDisabled, disabled ? kMenuItemDisabled : 0);
}

MessageResult Initialise(WindowHandle window) {
  char pattern[kTextSize];
  char text[kTextSize];
  // The title the dialog was loaded with is itself a pattern: it is read back, its placeholder is
  // filled with the product name, and the result replaces it.
  WindowQueryText(window, sizeof pattern, pattern);
  char title[kTitleSize];
  ExpandPlaceholders(title, sizeof title, pattern, CatalogueText(kTextProductName));
  WindowSetText(window, title);
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextVersionLine), kProductVersion, kBuildDate, kBuildTime);
  SetStatusLine(window, text);
  ControlSetText(window, kFieldModuleDir, InstallerState.targetModuleDir);
  ControlSetText(window, kFieldHelpDir, InstallerState.targetHelpDir);
  ControlSetText(window, kLabelHelp, kHelpFileName);
  ControlSetText(window, kLabelModule, kModuleFileName);
  // The result of setting the focus is kept because it becomes the answer to the create message.
  MessageResult placed = WindowSetFocus(ControlWindow(window, kFieldModuleDir));
  UpdateInstallButtons(window);
  return placed;
}

// Why a file could not be deleted, in words a person can act on.
void DescribeDeleteFailure(ReturnCode code, char* reason, std::size_t size) {
  switch (code) {
    case kErrorFileNotFound:
    case kErrorPathNotFound: std::snprintf(reason, size, "not found"); break;
    case kErrorAccessDenied:
    case kErrorSharingViolation: std::snprintf(reason, size, "in use or not permitted"); break;
    default: std::snprintf(reason, size, "return code %u", static_cast<unsigned>(code)); break;
  }
}

// Deletes both installed files; each that stays is named in one error box with its reason.
void DeleteFiles(WindowHandle window) {
  const InstallerStateRecord& s = InstallerState;
  // The result is not looked at: whether the module file could be removed shows in the code
  // FileDelete returns for it below.
  ModuleReplace(s.targetModulePath, nullptr, nullptr);
  const char* paths[] = {s.targetModulePath, s.targetHelpPath};
  // Both deletions are tried before either code is examined, so a module file that stays does not
  // keep the help file from being deleted.
  ReturnCode codes[] = {FileDelete(paths[0]), FileDelete(paths[1])};
  char text[kDeletePromptSize];
  std::snprintf(text, sizeof text, "%s", kNotDeleted);
  bool failed = false;
  for (std::size_t i = 0; i < 2; ++i) {
    if (codes[i] == kNoError) continue;
    char reason[48];
    DescribeDeleteFailure(codes[i], reason, sizeof reason);
    std::size_t used = std::strlen(text);
    // Each entry is appended at the current end of the text, limited to the room left. The
    // separator comes only before a second entry: if both files are in use, the heading is
    // followed by "module path (in use or not permitted)", a line break, and the same for the help
    // path.
    std::snprintf(text + used, sizeof text - used, "%s%s (%s)", failed ? "\r" : "", paths[i], reason);
    failed = true;
  }
  // With nothing left behind, the status line keeps the success text that OfferToDeleteFiles set.
  if (!failed) return;
  SetStatusLine(window, kStatusNotDeleted);
  constexpr std::uint32_t style = kBoxOk | kBoxIconError |
                                  kBoxMovable | kBoxApplicationModal;
  MessageBox(kDesktop, window, text, CatalogueText(kTextInstallerCaption), 0, style);
}

// Reached only when the uninstallation succeeded and the product is no longer detected. The paths
// come from InstallerState, as UninstallCommand has just read them. The second button, No, is the
// default, so pressing Enter without reading keeps the files.
void OfferToDeleteFiles(WindowHandle window) {
  const InstallerStateRecord& s = InstallerState;
  SetStatusLine(window, CatalogueText(kTextUninstalled));
  char text[kDeletePromptSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextAskDeleteFiles), s.targetModulePath, s.targetHelpPath);
  constexpr std::uint32_t style = kBoxYesNo | kBoxIconQuestion |
                                  kBoxDefault2 | kBoxMovable |
                                  kBoxApplicationModal;
  if (MessageBox(kDesktop, window, text, CatalogueText(kTextInstallerCaption), 0, style) == kAnswerYes)
    DeleteFiles(window);
}

// An uninstallation whose steps failed (a profile held by another program, say) leaves the
// product installed: it is not reported as a success, and the files it still needs are not
// offered for deletion. A rerun repeats every step and finishes it.
void ReportIncomplete(WindowHandle window) {
  SetStatusLine(window, kStatusIncomplete);
  char text[kTextSize];
  ExpandPlaceholders(text, sizeof text, kIncomplete, CatalogueText(kTextProductName));
  constexpr std::uint32_t style = kBoxOk | kBoxIconWarning |
                                  kBoxMovable | kBoxApplicationModal;
  MessageBox(kDesktop, window, text, CatalogueText(kTextInstallerCaption), 0, style);
}

void UninstallCommand(WindowHandle window) {
  // The fields may have been edited since they were last read, and the paths stored here are the
  // ones later offered for deletion.
  ReadTargetPaths(window);
  if (!TargetPathsUsable(window)) return;
  // Three outcomes: a false result only clears the status line; a true one with the product still
  // detected is reported as incomplete; a true one with the product gone leads to the offer to
  // delete the files.
  if (!Uninstall(window)) SetStatusLine(window, "");
  else if (IsInstalled()) ReportIncomplete(window);
  else OfferToDeleteFiles(window);
  UpdateInstallButtons(window);
}

void Command(WindowHandle window, std::uint32_t id) {
  SetStatusLine(window, "");
  switch (id) {
    // Posted, so this command is finished before the installation begins; it then takes its turn
    // in the queue as a message of its own.
    case kButtonInstall: MessagePost(window, MSG_START_INSTALL, 0, 0); return;
    case kButtonCancel: DialogDismiss(window, 2); return;
    case kButtonAbout: RunProductInfo(window, 0); return;
    case kButtonUninstall: UninstallCommand(window); return;
    default: return;
  }
}

void StartInstall(WindowHandle window) {
  // Set before the confirmation and cleared in InstallEnded, so each way out of
  // ConfirmAndStartInstall has to lead to MSG_INSTALL_ENDED, or the wait pointer would stay.
  InstallerState.busy = 1;
  // The two zeros are not a position: without kPlaceMove the window is raised, shown and activated
  // where it stands.
  WindowPlace(window, 0, 0, kPlaceTop | kPlaceShow | kPlaceActivate);
  SetStatusLine(window, "");
  ReadTargetPaths(window);
  ConfirmAndStartInstall(window);
}

// Cancel and the Close item are locked as well as the two action buttons, so the dialog cannot be
// dismissed through them while the worker uses it.
void InstallRunning(WindowHandle window) {
  ControlEnable(window, kButtonInstall, false);
  ControlEnable(window, kButtonUninstall, false);
  ControlEnable(window, kButtonCancel, false);
  SetCloseItemDisabled(window, true);
}

void InstallEnded(WindowHandle window, bool succeeded) {
  InstallerState.busy = 0;
  // The pointer is set at once; otherwise the wait pointer could stay until the next pointer
  // query.
  PointerSet(PointerQuerySystem(kSystemPointerArrow));
  ControlEnable(window, kButtonInstall, true);
  // The installed state may have changed during the run, so Uninstall and the first button's name
  // are worked out afresh instead of being restored.
  UpdateInstallButtons(window);
  ControlEnable(window, kButtonCancel, true);
  SetCloseItemDisabled(window, false);
  // An unattended success closes the dialog with result 1, where Cancel and Close give 2. An
  // unattended failure leaves it open. Cancel is enabled above before it can receive the focus
  // here.
  if (succeeded && InstallerState.unattended) DialogDismiss(window, 1);
  else WindowSetFocus(ControlWindow(window, kButtonCancel));
}

}  // namespace

MessageResult InstallerDialogProc(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) {
  switch (message) {
    case kMsgCreate: return Initialise(window);
    // The control's id is in the low 16 bits of the first parameter; the mask drops whatever the
    // upper bits carry.
    case kMsgCommand: Command(window, static_cast<std::uint32_t>(p1 & 0xFFFF)); return 0;
    case kMsgClose: DialogDismiss(window, 2); return 0;
    case kMsgPointerQuery:
      // Answering the query here keeps the wait pointer over the dialog while busy is set;
      // otherwise the default procedure chooses.
      if (InstallerState.busy) return PointerQuerySystem(kSystemPointerWait);
      return DialogDefaultProc(window, message, p1, p2);
    case MSG_START_INSTALL: StartInstall(window); return 0;
    case MSG_INSTALL_RUNNING: InstallRunning(window); return 0;
    case MSG_INSTALL_ENDED: InstallEnded(window, p1 != 0); return 0;
    default: return DialogDefaultProc(window, message, p1, p2);
  }
}
