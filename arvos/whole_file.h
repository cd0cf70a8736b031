// Files that are written whole or not at all: a reader (or a program killed while one is
// written) finds the former file or the new one, never a part of either.
#pragma once

#include <string>
#include <string_view>

namespace arvos {

// Writes `bytes` to a temporary file in `path`'s folder, syncs it, renames it over `path` and
// syncs the folder. A new file is private (0600). False, with `error` set to a text a person can
// act on, when any step fails; the temporary file is then removed and `path` is as it was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace arvos
