#include "installer/dialogs/installer_dialog.h"

#include <cstdio>
#include <cstring>

#include "installer/common/names.h"
#include "installer/common/state.h"
#include "installer/common/texts.h"
#include "installer/common/window_services.h"
#include "installer/dialogs/install_request.h"
#include "installer/dialogs/product_info.h"
#include "installer/detection/detection.h"
#include "installer/removal/uninstall.h"

namespace {

constexpr std::size_t kTextSize = 512;
constexpr std::size_t kTitleSize = 256;
// The delete prompt and the report of files left carry two paths of up to 269 characters:
// this holds either whole.
constexpr std::size_t kDeletePromptSize = 1024;

// Close, the system menu's item, follows the Cancel button.
void SetCloseItemDisabled(WindowHandle window, bool disabled) {
  MenuSetItemAttr(ControlWindow(window, kSystemMenu), kMenuItemClose, true,
                  kMenuItemDisabled, disabled ? kMenuItemDisabled : 0);
}

MessageResult Initialise(WindowHandle window) {
  char pattern[kTextSize];
  char text[kTextSize];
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
  MessageResult placed = WindowSetFocus(ControlWindow(window, kFieldModuleDir));
  UpdateInstallButtons(window);
  return placed;
}

constexpr std::uint32_t kReportStyle = kBoxOk | kBoxMovable | kBoxApplicationModal;

void Report(WindowHandle window, const char* text, std::uint32_t icon) {
  MessageBox(kDesktop, window, text, CatalogueText(kTextInstallerCaption), 0, kReportStyle | icon);
}

// A file that is already gone is where the user wanted it; any other failure leaves it in place.
bool FileStayed(ReturnCode code) {
  return code != kNoError && code != kErrorFileNotFound && code != kErrorPathNotFound;
}

// Adds a line for a file that stayed, with why, in words a person can act on.
void AddFileStayed(char* list, std::size_t size, const char* path, ReturnCode code) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(code));
  bool inUse = code == kErrorAccessDenied || code == kErrorSharingViolation;
  std::size_t used = std::strlen(list);
  if (used > 0 && used + 1 < size) {
    list[used++] = '\r';
    list[used] = '\0';
  }
  ExpandPlaceholders(list + used, size - used, CatalogueText(inUse ? kTextFileInUse : kTextFileNotDeleted), path,
                     number);
}

// Deletes both installed files; each that stays is named in one error box with its reason.
void DeleteFiles(WindowHandle window) {
  const InstallerStateRecord& s = InstallerState;
  ModuleReplace(s.targetModulePath, nullptr, nullptr);
  const char* paths[] = {s.targetModulePath, s.targetHelpPath};
  ReturnCode codes[] = {FileDelete(paths[0]), FileDelete(paths[1])};
  char stayed[kDeletePromptSize] = "";
  for (std::size_t i = 0; i < 2; ++i)
    if (FileStayed(codes[i])) AddFileStayed(stayed, sizeof stayed, paths[i], codes[i]);
  if (!stayed[0]) return;
  SetStatusLine(window, CatalogueText(kTextFilesLeft));
  char text[kDeletePromptSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextFilesNotDeleted), stayed);
  Report(window, text, kBoxIconError);
}

void OfferToDeleteFiles(WindowHandle window) {
  const InstallerStateRecord& s = InstallerState;
  char text[kDeletePromptSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextAskDeleteFiles), s.targetModulePath, s.targetHelpPath);
  constexpr std::uint32_t style = kBoxYesNo | kBoxIconQuestion |
                                  kBoxDefault2 | kBoxMovable |
                                  kBoxApplicationModal;
  if (MessageBox(kDesktop, window, text, CatalogueText(kTextInstallerCaption), 0, style) == kAnswerYes)
    DeleteFiles(window);
}

// The uninstallation needs no directory, but deleting the files does: a field that is empty, or
// names no full directory, withholds the offer, and a box says which field, in the user's own
// words (the field's text as typed, or the file it is for when it is empty).
bool FieldsNameTheFiles(WindowHandle window) {
  std::uint32_t field = UnusableTargetField();
  if (!field) return true;
  char typed[kDirectorySize];
  ControlQueryText(window, field, sizeof typed, typed);
  const char* fileName = field == kFieldModuleDir ? kModuleFileName : kHelpFileName;
  char text[kDeletePromptSize];
  if (typed[0]) ExpandPlaceholders(text, sizeof text, CatalogueText(kTextDirectoryNotFull), typed);
  else ExpandPlaceholders(text, sizeof text, CatalogueText(kTextDirectoryEmpty), fileName);
  Report(window, text, kBoxIconWarning);
  return false;
}

// An uninstallation whose steps failed (a profile held by another program, say) leaves the
// product installed: it is not reported as a success, and the files it still needs are not
// offered for deletion. A rerun repeats every step and finishes it.
void ReportIncomplete(WindowHandle window) {
  SetStatusLine(window, CatalogueText(kTextUninstallIncomplete));
  char text[kTextSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextAskUninstallAgain), CatalogueText(kTextProductName));
  Report(window, text, kBoxIconWarning);
}

void UninstallCommand(WindowHandle window) {
  ReadTargetPaths(window);
  if (!Uninstall(window)) {
    SetStatusLine(window, "");
  } else if (IsInstalled()) {
    ReportIncomplete(window);
  } else {
    SetStatusLine(window, CatalogueText(kTextUninstalled));
    if (FieldsNameTheFiles(window)) OfferToDeleteFiles(window);
  }
  UpdateInstallButtons(window);
}

void Command(WindowHandle window, std::uint32_t id) {
  SetStatusLine(window, "");
  switch (id) {
    case kButtonInstall: MessagePost(window, MSG_START_INSTALL, 0, 0); return;
    case kButtonCancel: DialogDismiss(window, 2); return;
    case kButtonAbout: RunProductInfo(window, 0); return;
    case kButtonUninstall: UninstallCommand(window); return;
    default: return;
  }
}

void StartInstall(WindowHandle window) {
  InstallerState.busy = 1;
  WindowPlace(window, 0, 0, kPlaceTop | kPlaceShow | kPlaceActivate);
  SetStatusLine(window, "");
  ReadTargetPaths(window);
  ConfirmAndStartInstall(window);
}

void InstallRunning(WindowHandle window) {
  ControlEnable(window, kButtonInstall, false);
  ControlEnable(window, kButtonUninstall, false);
  ControlEnable(window, kButtonCancel, false);
  SetCloseItemDisabled(window, true);
}

void InstallEnded(WindowHandle window, bool succeeded) {
  InstallerState.busy = 0;
  PointerSet(PointerQuerySystem(kSystemPointerArrow));
  ControlEnable(window, kButtonInstall, true);
  UpdateInstallButtons(window);
  ControlEnable(window, kButtonCancel, true);
  SetCloseItemDisabled(window, false);
  if (succeeded && InstallerState.unattended) DialogDismiss(window, 1);
  else WindowSetFocus(ControlWindow(window, kButtonCancel));
}

}  // namespace

MessageResult InstallerDialogProc(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) {
  switch (message) {
    case kMsgCreate: return Initialise(window);
    case kMsgCommand: Command(window, static_cast<std::uint32_t>(p1 & 0xFFFF)); return 0;
    case kMsgClose: DialogDismiss(window, 2); return 0;
    case kMsgPointerQuery:
      if (InstallerState.busy) return PointerQuerySystem(kSystemPointerWait);
      return DialogDefaultProc(window, message, p1, p2);
    case MSG_START_INSTALL: StartInstall(window); return 0;
    case MSG_INSTALL_RUNNING: InstallRunning(window); return 0;
    case MSG_INSTALL_ENDED: InstallEnded(window, p1 != 0); return 0;
    default: return DialogDefaultProc(window, message, p1, p2);
  }
}
