#include "installer/install/deploy.h"

#include <cstdio>
#include <cstring>

#include "installer/common/services.h"
#include "installer/common/state.h"
#include "installer/common/texts.h"
#include "installer/common/window_services.h"

namespace {

// Texts carry a path of up to 269 characters: this holds any of them whole.
constexpr std::size_t kTextSize = 512;

// Reports a failed copy or replacement: the invalid path for code 3, else the copy failure with the code.
// Code 3 comes from either end of the copy: the source is named when it cannot be read (a
// link that loops, say), else the target.
void ReportCopyFailure(WindowHandle owner, ReturnCode code, const char* source, const char* target) {
  char text[kTextSize];
  if (code == kErrorPathNotFound) {
    ExpandPlaceholders(text, sizeof text, CatalogueText(kTextInvalidPath), FileCanRead(source) ? target : source);
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(code));
    ExpandPlaceholders(text, sizeof text, CatalogueText(kTextCopyFailed), number, number);
  }
  ShowInstallError(owner, text);
}

}  // namespace

void ShowInstallError(WindowHandle owner, const char* text) {
  constexpr std::uint32_t style =
      kBoxEnter | kBoxIconError | kBoxMovable;
  MessageBox(kDesktop, owner, text, CatalogueText(kTextInstallerCaption), 0, style);
}

bool DeployFiles(WindowHandle owner, const char* sourceModulePath, const char* targetModulePath,
                 const char* sourceHelpPath, const char* targetHelpPath) {
  ReturnCode code = ModuleReplace(targetModulePath, sourceModulePath, nullptr);
  if (code == kErrorModuleInUse || code == kErrorFileNotFound)
    code = FileCopy(sourceModulePath, targetModulePath, kCopyReplace);
  if (code != kNoError) {
    ReportCopyFailure(owner, code, sourceModulePath, targetModulePath);
    return false;
  }
  code = FileCopy(sourceHelpPath, targetHelpPath, kCopyReplace);
  if (code != kNoError) ReportCopyFailure(owner, code, sourceHelpPath, targetHelpPath);
  return code == kNoError;
}

bool CheckModuleLoad(WindowHandle dialog, const char* targetModulePath) {
  char text[kTextSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextLoading), targetModulePath);
  SetStatusLine(dialog, text);
  ModuleHandle module = 0;
  ReturnCode code = TryLoadModule(nullptr, 0, targetModulePath, &module);
  if (code == kNoError) {
    ModuleFree(module);
    return true;
  }
  char directory[kFullPathSize];
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(code));
  switch (code) {
    case kErrorFileNotFound: ExpandPlaceholders(text, sizeof text, CatalogueText(kTextModuleNotFound), targetModulePath); break;
    case kErrorPathNotFound:
      std::snprintf(directory, sizeof directory, "%s", targetModulePath);
      if (char* last = std::strrchr(directory, '\\')) *last = '\0';
      ExpandPlaceholders(text, sizeof text, CatalogueText(kTextInvalidPath), directory);
      break;
    case kErrorBadModule: ExpandPlaceholders(text, sizeof text, CatalogueText(kTextModuleCorrupted), targetModulePath); break;
    default: ExpandPlaceholders(text, sizeof text, CatalogueText(kTextModuleLoadFailed), number, number); break;
  }
  ShowInstallError(dialog, text);
  return false;
}
