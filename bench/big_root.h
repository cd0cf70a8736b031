// A host root with one folder of many objects, made in moments: the rows go straight into the
// shell's table in one transaction, instead of one synced creation each. The objects are of a
// class that is not registered (another program's, gone), as a crowded desktop's notes are.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// What MakeBigRoot leaves: the folder on the desktop, and its objects' class.
inline constexpr const char* kBigFolderId = "<BIG_FOLDER>";
inline constexpr const char* kBigFolderTitle = "Big folder";
inline constexpr const char* kBigObjectClass = "OvNote7";

// Makes (or completes) the host root `dir` as a first use does, then puts a folder with the
// object id kBigFolderId on the desktop holding `count` objects of kBigObjectClass, titled
// "Note 1" ... with setup "NOTE=n", and folds the journal back. The host is let go again, and
// ARVOS_ROOT is left pointing at `dir`. The folder's handle, or 0 when it failed (said on stderr).
std::uint32_t MakeBigRoot(const std::string& dir, std::uint64_t count);

// Adds `count` keys "K1" ... of the application `app` to the root's profile, each with a short
// text value, in one transaction; the host is let go again. False when it failed.
bool AddProfileKeys(const std::string& dir, const char* app, std::uint64_t count);

}  // namespace bench
