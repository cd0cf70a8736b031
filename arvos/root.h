// The host root: one Arvos machine in a Linux folder.
//
//   <root>/arvos.conf            version, LIBPATH, drive map
//   <root>/drive_c/ARVOS/DLL/    the window-system library's stub ZLWIN.DLL
//   <root>/drive_c/ARVOS/HELP/
//   <root>/profile.db            the user profile and the desktop shell
#pragma once

#include <string>
#include <vector>

namespace arvos {

// The stub that stands for the built-in window-system module on disk.
inline constexpr const char* kWindowLibraryStub =
    "Arvos window-system library. The module is built into the host; this file marks its place.\n";

// Creates whatever is missing of the root's folders and files (the database excepted, which
// the profile creates); an existing file is never overwritten. Each item created is added to
// `created` as a Linux path. False, after a report, when something cannot be created.
bool PrepareRoot(const std::string& root, std::vector<std::string>* created);

}  // namespace arvos
