// Files that are written whole or not at all: a reader (or a program killed while one is
// written) finds the former file or the new one, never a part of either. A name that stands for
// a stream (a character device such as /dev/null or a terminal, or a FIFO) is written to
// directly instead: replacing it with a file would break every other program that uses it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace arvos {

// How long a write to a stream, or a read from one, waits for the other end to take or give
// more: a FIFO whose other end never comes is said, never waited on for ever.
inline constexpr std::chrono::seconds kStreamPatience{10};

enum class WholeFileTarget {
  kFile,     // a regular file, or a name that does not exist yet: written whole and renamed
  kStream,   // a character device or a FIFO: written to directly
  kRefused,  // anything else (a folder, a socket, a block device): not written
};

// What `path` (links followed) stands for; for kRefused, `error` says why.
WholeFileTarget TargetOf(const std::string& path, std::string* error);

// Writes `bytes` as `path`'s whole content: to a file, through a temporary file in its folder
// that is synced, renamed over `path` and followed by a sync of the folder (a new file is
// private, 0600); to a stream, directly, without waiting for a reader that is not there. False,
// with `error` set to a text a person can act on, when any step fails or the target is refused;
// a file is then as it was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

// Opens the stream `path` names for writing, without waiting for a reader: a FIFO that nobody
// reads is refused at once. The descriptor (close-on-exec), or -1 with `error` set.
int OpenStream(const std::string& path, std::string* error);
// Writes `bytes` to a stream opened so, giving its reader kStreamPatience to take each part.
// False with `error` set when it fails or the reader stops taking.
bool WriteToStream(int fd, const std::string& path, std::string_view bytes, std::string* error);

}  // namespace arvos
