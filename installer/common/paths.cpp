#include "installer/common/paths.h"

#include <cstring>

#include "installer/common/state.h"

bool CopyPath(char* destination, std::size_t size, const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= size) {
    destination[0] = '\0';
    return false;
  }
  std::memcpy(destination, text, length + 1);
  return true;
}

bool AppendPath(char* destination, std::size_t size, const char* text) {
  std::size_t used = std::strlen(destination);
  std::size_t length = std::strlen(text);
  if (used + length >= size) return false;
  std::memcpy(destination + used, text, length + 1);
  return true;
}

bool CutAtLastSeparator(char* path) {
  char* last = std::strrchr(path, '\\');
  if (!last) return false;
  *last = '\0';
  return true;
}

void UpperCaseAscii(char* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

namespace {

// The targets: the library's folder, and "HELP" beside it. A help folder that would not fit
// stays empty rather than cut.
void ComputeTargets(const char* windowLibraryPath) {
  InstallerStateRecord& s = InstallerState;
  // A path that is not computed below must not keep an earlier value.
  s.targetHelpDir[0] = s.targetModulePath[0] = s.targetHelpPath[0] = '\0';
  if (!CopyPath(s.targetModuleDir, sizeof s.targetModuleDir, windowLibraryPath) ||
      !CutAtLastSeparator(s.targetModuleDir)) {
    s.targetModuleDir[0] = '\0';
    return;
  }
  CopyPath(s.targetHelpDir, sizeof s.targetHelpDir, s.targetModuleDir);
  bool help = CutAtLastSeparator(s.targetHelpDir) && AppendPath(s.targetHelpDir, sizeof s.targetHelpDir, "\\HELP");
  if (!help) s.targetHelpDir[0] = '\0';
  CopyPath(s.targetModulePath, sizeof s.targetModulePath, s.targetModuleDir);
  AppendPath(s.targetModulePath, sizeof s.targetModulePath, "\\");
  AppendPath(s.targetModulePath, sizeof s.targetModulePath, kModuleFileName);
  if (help) {
    CopyPath(s.targetHelpPath, sizeof s.targetHelpPath, s.targetHelpDir);
    AppendPath(s.targetHelpPath, sizeof s.targetHelpPath, "\\");
    AppendPath(s.targetHelpPath, sizeof s.targetHelpPath, kHelpFileName);
  }
}

// The sources: the installer's own folder, upper-cased, with the two file names. Argument 0
// without a "\" names a file in the current directory; one too long leaves both empty.
void ComputeSources(const char* argument0) {
  InstallerStateRecord& s = InstallerState;
  s.sourceModulePath[0] = s.sourceHelpPath[0] = '\0';
  char folder[kFullPathSize] = "";
  const char* last = std::strrchr(argument0, '\\');
  std::size_t length = last ? static_cast<std::size_t>(last - argument0) + 1 : 0;
  if (length + std::strlen(kModuleFileName) >= sizeof folder) return;
  std::memcpy(folder, argument0, length);
  folder[length] = '\0';
  UpperCaseAscii(folder);
  CopyPath(s.sourceModulePath, sizeof s.sourceModulePath, folder);
  AppendPath(s.sourceModulePath, sizeof s.sourceModulePath, kModuleFileName);
  CopyPath(s.sourceHelpPath, sizeof s.sourceHelpPath, folder);
  AppendPath(s.sourceHelpPath, sizeof s.sourceHelpPath, kHelpFileName);
}

}  // namespace

void ComputeDefaultPaths(const char* windowLibraryPath, const char* argument0) {
  ComputeTargets(windowLibraryPath);
  ComputeSources(argument0);
}
