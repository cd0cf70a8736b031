/*
 * Puts the product module and its help file at their target paths, then tests that the module
 * loads. DeployFiles deals with the module first and copies the help file only once that has
 * succeeded; CheckModuleLoad relies on the module being in place already. Both show their own
 * failure through ShowInstallError and return false, so a caller has nothing more to report.
 */
#include "install/deploy.h"

#include <cstdio>
#include <cstring>

#include "startup/catalogue.h"
#include "startup/services.h"
#include "startup/state.h"

namespace {

// Texts carry a path of up to 269 characters: this holds any of them whole.
constexpr std::size_t kTextSize = 512;

// Reports a failed copy or replacement: 265 with the path for code 3, else 257 with the code.
// Code 3 comes from either end of the copy: the source is named when it cannot be read (a
// link that loops, say), else the target.
void ReportCopyFailure(WindowHandle owner, ReturnCode code, const char* source, const char* target) {
  char text[kTextSize];
  if (code == kErrorPathNotFound) {
    ExpandPlaceholders(text, sizeof text, CatalogueText(265), FileCanRead(source) ? target : source);
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(code));
    ExpandPlaceholders(text, sizeof text, CatalogueText(257), number, number);
  }
  ShowInstallError(owner, text);
}

}  // namespace

void ShowInstallError(WindowHandle owner, const char* text) {
  constexpr std::uint32_t style =
      arvos::window::box::kEnter | arvos::window::box::kIconError | arvos::window::box::kMovable;
  MessageBox(kDesktop, owner, text, CatalogueText(kMsgInstallerCaption), 0, style);
}

bool DeployFiles(WindowHandle owner, const char* sourceModulePath, const char* targetModulePath,
                 const char* sourceHelpPath, const char* targetHelpPath) {
  // Two codes are no failure yet: a module in use, and a file not found, as when the target is not
  // there on a first installation. Both lead to a plain copy, whose code then replaces the first
  // one; any other code is reported as it is.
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
  ExpandPlaceholders(text, sizeof text, CatalogueText(273), targetModulePath);
  ControlSetText(dialog, 1007, text);
  ModuleHandle module = 0;
  ReturnCode code = TryLoadModule(nullptr, 0, targetModulePath, &module);
  if (code == kNoError) {
    // The load is only a test, so its handle is given back at once.
    ModuleFree(module);
    return true;
  }
  char directory[kFullPathSize];
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(code));
  switch (code) {
    case kErrorFileNotFound: ExpandPlaceholders(text, sizeof text, CatalogueText(274), targetModulePath); break;
    case kErrorPathNotFound:
      // Text 265 gets the folder instead of the file: C:\LIB\OVANI.DLL becomes C:\LIB, and a path
      // without a "\" stays whole.
      std::snprintf(directory, sizeof directory, "%s", targetModulePath);
      if (char* last = std::strrchr(directory, '\\')) *last = '\0';
      ExpandPlaceholders(text, sizeof text, CatalogueText(265), directory);
      break;
    case kErrorBadModule: ExpandPlaceholders(text, sizeof text, CatalogueText(275), targetModulePath); break;
    default: ExpandPlaceholders(text, sizeof text, CatalogueText(276), number, number); break;
  }
  ShowInstallError(dialog, text);
  return false;
}
