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

// Creates whatever is missing of the root's folders and files, private to this user (folders
// 0700, files 0600; the database as an empty file, which it fills on opening); an existing file
// is never overwritten. Each item created is added to `created` as a Linux path. False, after a
// report, when something cannot be created or the root is refused (RootRefusal).
bool PrepareRoot(const std::string& root, std::vector<std::string>* created);

// Why the host root must not be used, as one line naming the path; empty when it may. Refused:
// no root at all (an empty path, for which the settings' rootRefusal says why), a root that is
// not a folder, and a root folder, arvos.conf, profile.db with its journal files, install.lock,
// or drive C and its system folders (links followed) that belongs to another
// user than the effective one or can be written by its group or by others. A root that does not
// exist yet is not refused. Opens none of the files, so it may run while the database is open.
std::string RootRefusal(const std::string& root);

// Why the module file open at `fd` (found at `linuxPath`) must not be tried or loaded, as one
// line naming the path, its owner and the remedy; empty when it may. Refused: the file, or a
// folder on its way inside the host root `root`, that belongs neither to the effective user nor
// to the superuser, or that its group or others can write.
std::string ModuleFileRefusal(int fd, const std::string& linuxPath, const std::string& root);

// Why the default host root `root` must not be taken in `home` (HOME, or XDG_DATA_HOME), as one
// line saying what to do instead; empty when it may. Refused when the home, or the nearest folder
// above it where it does not exist yet (unless that is one of the superuser's, such as /home),
// belongs to another user than the effective one, as a user's home does for the superuser run
// through sudo: the folders made there would be the superuser's, in the user's way.
std::string HomeRefusal(const std::string& home, const std::string& root);

// Creates each missing folder of `path` for this user alone (0700). False, errno set, when one
// cannot be made or the path is not a folder.
bool MakePrivateFolders(const std::string& path);

}  // namespace arvos
