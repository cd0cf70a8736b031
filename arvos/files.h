// File services on Arvos paths, answering the host's return codes.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "arvos/codes.h"

namespace arvos {

class DriveMap;

enum class CopyMode { kReplace, kFailIfExists };

// Copies a file. The data goes to a temporary file in the target folder, is synced and then
// renamed into place, so an interrupted copy never leaves a half file at the target. The
// temporary files that killed copies left in the target folder are removed on the way.
// 2/3 for a missing source or folder, 5 for a folder where a file is expected, for an
// existing target under kFailIfExists and for no permission, 112 when the disk is full.
ReturnCode FileCopy(const DriveMap& drives, std::string_view source, std::string_view target, CopyMode mode);

// Deletes a file: 0, 2, 3, or 5 for a folder or no permission.
ReturnCode FileDelete(const DriveMap& drives, std::string_view path);

// True when the path names a file that exists and can be opened for reading.
bool FileCanRead(const DriveMap& drives, std::string_view path);

// Opens a regular file for reading, adding `flags` (O_NOFOLLOW), without waiting: opening a pipe
// for reading would wait for a writer. Returns the descriptor, with the file's status in `st`,
// or -1 with the code in `rc`: the open's own, or 5 for anything but a regular file.
int OpenRegularFile(const std::string& linuxPath, int flags, struct stat* st, ReturnCode* rc);

// The copy itself, between Linux paths that are already resolved.
ReturnCode CopyIntoPlace(const std::string& source, const std::string& target, CopyMode mode);

}  // namespace arvos
