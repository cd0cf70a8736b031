/*
 * Carries the dialog's fields into InstallerState, asks for consent and hands the work to a
 * thread. ReadTargetPaths has to run before ConfirmAndStartInstall, because the confirmation text
 * is built from the directories it stores. The dialog follows along by messages:
 * MSG_INSTALL_RUNNING once consent is given, MSG_INSTALL_ENDED when no worker comes to run.
 */
#include "dialogs/install_request.h"

#include <cstring>

#include "dialogs/ids.h"
#include "install/worker.h"
#include "removal/detection.h"
#include "startup/catalogue.h"
#include "startup/paths.h"
#include "startup/state.h"

namespace {

constexpr std::uint32_t kWorkerStackSize = 40000;

// Confirmations carry four paths of up to 269 characters: this holds any of them whole.
constexpr std::size_t kConfirmationSize = 2048;

// The directory of a field, and its full path with the file name. An empty field gives the
// file name alone: there is no directory to separate it from.
void ReadTarget(WindowHandle dialog, std::uint32_t field, char* directory, char* fullPath, const char* fileName) {
  ControlQueryText(dialog, field, kDirectorySize, directory);
  // Upper-cased before the copy, so that the stored directory and the full path built from it
  // agree.
  UpperCaseAscii(directory);
  CopyPath(fullPath, kFullPathSize, directory);
  std::size_t length = std::strlen(directory);
  if (length > 0 && directory[length - 1] != '\\') AppendPath(fullPath, kFullPathSize, "\\");
  AppendPath(fullPath, kFullPathSize, fileName);
}

bool Confirmed(WindowHandle dialog) {
  // An unattended run has nobody to answer, so it counts as a yes without a box.
  if (InstallerState.unattended) return true;
  const InstallerStateRecord& s = InstallerState;
  char text[kConfirmationSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(IsInstalled() ? 258 : 259), CatalogueText(kMsgProductName),
                     s.sourceModulePath, s.targetModuleDir, s.sourceHelpPath, s.targetHelpDir);
  constexpr std::uint32_t style = arvos::window::box::kYesNo | arvos::window::box::kIconQuestion |
                                  arvos::window::box::kDefault1 | arvos::window::box::kMovable |
                                  arvos::window::box::kApplicationModal;
  return MessageBox(kDesktop, dialog, text, CatalogueText(kMsgInstallerCaption), 0, style) ==
         arvos::window::kAnswerYes;
}

}  // namespace

std::uint32_t ReadTargetPaths(WindowHandle dialog) {
  InstallerStateRecord& s = InstallerState;
  ReadTarget(dialog, kFieldModuleDir, s.targetModuleDir, s.targetModulePath, kModuleFileName);
  ReadTarget(dialog, kFieldHelpDir, s.targetHelpDir, s.targetHelpPath, kHelpFileName);
  s.useLibraryPath = ControlQueryCheck(dialog, kFieldUseLibraryPath) ? 1 : 0;
  return s.useLibraryPath;
}

void UpdateInstallButtons(WindowHandle dialog) {
  bool installed = IsInstalled();
  ControlEnable(dialog, kButtonUninstall, installed);
  ControlSetText(dialog, kButtonInstall, installed ? "~Reinstall" : "~Install");
}

void ConfirmAndStartInstall(WindowHandle dialog) {
  if (!Confirmed(dialog)) {
    MessagePost(dialog, MSG_INSTALL_ENDED, 0, 0);
    return;
  }
  // Sent, not posted: the buttons are locked by the time this returns, before a worker exists.
  MessageSend(dialog, MSG_INSTALL_RUNNING, 0, 0);
  // Stored before the thread starts, so that the worker cannot run ahead of it.
  InstallerState.workerDialog = dialog;
  // A result of 0 means that no worker will report the end, so the dialog is unlocked from here.
  if (ThreadStart([](void*) { InstallWorker(); }, nullptr, kWorkerStackSize) == 0)
    MessageSend(dialog, MSG_INSTALL_ENDED, 0, 0);
}
