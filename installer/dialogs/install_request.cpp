#include "installer/dialogs/install_request.h"

#include <cstring>

#include "installer/common/ids.h"
#include "installer/common/paths.h"
#include "installer/common/state.h"
#include "installer/common/texts.h"
#include "installer/install/deploy.h"
#include "installer/install/worker.h"
#include "installer/detection/detection.h"

namespace {

constexpr std::uint32_t kWorkerStackSize = 40000;

// Confirmations carry four paths of up to 269 characters: this holds any of them whole.
constexpr std::size_t kConfirmationSize = 2048;

// "X:\..." (or "X:/..."): a directory that names its drive and starts at its root.
bool IsFullDirectory(const char* directory) {
  char drive = directory[0];
  bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  return letter && directory[1] == ':' && (directory[2] == '\\' || directory[2] == '/');
}

// A directory without a drive, or relative, would mean whatever the current directory of a
// later program makes of it: it is made full now, so that the confirmation names what will be
// written and the classes are registered under a full path. One that cannot be made full
// stays as typed, to be refused.
void Qualify(char* directory) {
  if (directory[0] == '\0' || IsFullDirectory(directory)) return;
  char full[kDirectorySize];
  if (PathQualify(directory, sizeof full, full) != kNoError) return;
  CopyPath(directory, kDirectorySize, full);
  UpperCaseAscii(directory);
}

// The directory of a field, and its full path with the file name. An empty field gives the
// file name alone: there is no directory to separate it from.
void ReadTarget(WindowHandle dialog, std::uint32_t field, char* directory, char* fullPath, const char* fileName) {
  ControlQueryText(dialog, field, kDirectorySize, directory);
  UpperCaseAscii(directory);
  Qualify(directory);
  CopyPath(fullPath, kFullPathSize, directory);
  std::size_t length = std::strlen(directory);
  if (length > 0 && directory[length - 1] != '\\') AppendPath(fullPath, kFullPathSize, "\\");
  AppendPath(fullPath, kFullPathSize, fileName);
}

bool Confirmed(WindowHandle dialog) {
  if (InstallerState.unattended) return true;
  const InstallerStateRecord& s = InstallerState;
  char text[kConfirmationSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(IsInstalled() ? kTextConfirmReinstall : kTextConfirmInstall), CatalogueText(kTextProductName),
                     s.sourceModulePath, s.targetModuleDir, s.sourceHelpPath, s.targetHelpDir);
  constexpr std::uint32_t style = kBoxYesNo | kBoxIconQuestion |
                                  kBoxDefault1 | kBoxMovable |
                                  kBoxApplicationModal;
  return MessageBox(kDesktop, dialog, text, CatalogueText(kTextInstallerCaption), 0, style) ==
         kAnswerYes;
}

// An unusable target directory is refused with the invalid-path text naming the path as built,
// in a box owned by the dialog.
bool TargetPathsUsable(WindowHandle dialog) {
  std::uint32_t field = UnusableTargetField();
  if (!field) return true;
  const InstallerStateRecord& s = InstallerState;
  char text[kConfirmationSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextInvalidPath),
                     field == kFieldModuleDir ? s.targetModulePath : s.targetHelpPath);
  ShowInstallError(dialog, text);
  return false;
}

}  // namespace

std::uint32_t ReadTargetPaths(WindowHandle dialog) {
  InstallerStateRecord& s = InstallerState;
  ReadTarget(dialog, kFieldModuleDir, s.targetModuleDir, s.targetModulePath, kModuleFileName);
  ReadTarget(dialog, kFieldHelpDir, s.targetHelpDir, s.targetHelpPath, kHelpFileName);
  s.useLibraryPath = ControlQueryCheck(dialog, kFieldUseLibraryPath) ? 1 : 0;
  return s.useLibraryPath;
}

std::uint32_t UnusableTargetField() {
  if (!IsFullDirectory(InstallerState.targetModuleDir)) return kFieldModuleDir;
  if (!IsFullDirectory(InstallerState.targetHelpDir)) return kFieldHelpDir;
  return 0;
}

void UpdateInstallButtons(WindowHandle dialog) {
  bool installed = IsInstalled();
  ControlEnable(dialog, kButtonUninstall, installed);
  ControlSetText(dialog, kButtonInstall, CatalogueText(installed ? kTextButtonReinstall : kTextButtonInstall));
}

void ConfirmAndStartInstall(WindowHandle dialog) {
  if (!TargetPathsUsable(dialog) || !Confirmed(dialog)) {
    MessagePost(dialog, MSG_INSTALL_ENDED, 0, 0);
    return;
  }
  MessageSend(dialog, MSG_INSTALL_RUNNING, 0, 0);
  InstallerState.workerDialog = dialog;
  if (ThreadStart([](void*) { InstallWorker(); }, nullptr, kWorkerStackSize) == 0)
    MessageSend(dialog, MSG_INSTALL_ENDED, 0, 0);
}
