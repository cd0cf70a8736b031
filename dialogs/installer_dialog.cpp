#include "dialogs/installer_dialog.h"

#include "dialogs/install_request.h"
#include "dialogs/product_info.h"
#include "removal/uninstall.h"
#include "startup/catalogue.h"
#include "startup/state.h"

namespace {

constexpr std::size_t kTextSize = 512;
constexpr std::size_t kTitleSize = 256;
// The delete prompt carries two paths of up to 269 characters: this holds it whole.
constexpr std::size_t kDeletePromptSize = 1024;

void SetStatus(WindowHandle window, const char* text) { ControlSetText(window, kStatusLine, text); }

// Close, the system menu's item, follows the Cancel button.
void SetCloseItemDisabled(WindowHandle window, bool disabled) {
  MenuSetItemAttr(ControlWindow(window, arvos::window::kSystemMenuId), arvos::window::kCloseItemId, true,
                  arvos::window::kItemDisabled, disabled ? arvos::window::kItemDisabled : 0);
}

MessageResult Initialise(WindowHandle window) {
  char pattern[kTextSize];
  char text[kTextSize];
  WindowQueryText(window, sizeof pattern, pattern);
  char title[kTitleSize];
  ExpandPlaceholders(title, sizeof title, pattern, CatalogueText(kMsgProductName));
  WindowSetText(window, title);
  ExpandPlaceholders(text, sizeof text, CatalogueText(264), kProductVersion, kBuildDate, kBuildTime);
  SetStatus(window, text);
  ControlSetText(window, kFieldModuleDir, InstallerState.targetModuleDir);
  ControlSetText(window, kFieldHelpDir, InstallerState.targetHelpDir);
  ControlSetText(window, kLabelHelp, kHelpFileName);
  ControlSetText(window, kLabelModule, kModuleFileName);
  MessageResult placed = WindowSetFocus(ControlWindow(window, kFieldModuleDir));
  UpdateInstallButtons(window);
  return placed;
}

void OfferToDeleteFiles(WindowHandle window) {
  const InstallerStateRecord& s = InstallerState;
  SetStatus(window, CatalogueText(267));
  char text[kDeletePromptSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(260), s.targetModulePath, s.targetHelpPath);
  constexpr std::uint32_t style = arvos::window::box::kYesNo | arvos::window::box::kIconQuestion |
                                  arvos::window::box::kDefault2 | arvos::window::box::kMovable |
                                  arvos::window::box::kApplicationModal;
  if (MessageBox(kDesktop, window, text, CatalogueText(kMsgInstallerCaption), 0, style) != arvos::window::kAnswerYes)
    return;
  ModuleReplace(s.targetModulePath, nullptr, nullptr);
  FileDelete(s.targetModulePath);
  FileDelete(s.targetHelpPath);
}

void Command(WindowHandle window, std::uint32_t id) {
  SetStatus(window, "");
  switch (id) {
    case kButtonInstall: MessagePost(window, MSG_START_INSTALL, 0, 0); return;
    case kButtonCancel: DialogDismiss(window, 2); return;
    case kButtonAbout: RunProductInfo(window, 0); return;
    case kButtonUninstall:
      ReadTargetPaths(window);
      if (Uninstall(window)) OfferToDeleteFiles(window);
      else SetStatus(window, "");
      UpdateInstallButtons(window);
      return;
    default: return;
  }
}

void StartInstall(WindowHandle window) {
  InstallerState.busy = 1;
  WindowPlace(window, 0, 0, kPlaceTop | kPlaceShow | kPlaceActivate);
  SetStatus(window, "");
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
