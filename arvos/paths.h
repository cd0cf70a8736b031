// Arvos paths on Linux: drive letters mapped to folders, "\" and "/" both separators,
// components matched exactly first and then without regard to ASCII case. Arvos paths are code
// page bytes and Linux names UTF-8; the conversion happens here, in both directions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "arvos/codes.h"

namespace arvos {

// The longest Arvos path the host accepts, in characters (without the terminating zero).
inline constexpr std::size_t kMaxPathLength = 259;

struct Resolution {
  enum class State { kExists, kLeafMissing, kFolderMissing };

  // kPathNotFound when the path cannot name anything: empty, too long, an unmapped drive,
  // or ".." above its drive's root. Then nothing else is set.
  ReturnCode code = code::kOk;
  std::string linuxPath;  // existing components with their case on disk, the rest as given
  State state = State::kExists;

  // The code for an object that must exist: 0, 2 (only the last component is missing) or 3.
  ReturnCode MissingCode() const;
};

class DriveMap {
 public:
  explicit DriveMap(std::map<char, std::string> drives);

  // Resolves a full or relative Arvos path; relative ones are taken against the current
  // directory (the Arvos path of the process's working folder).
  Resolution Resolve(std::string_view arvosPath) const;

  // A full or relative Arvos path made full ("X:\\..."), with "." and ".." applied, against the
  // current directory; nothing when it names no drive of the map, climbs above a drive's root
  // or is longer than the host accepts.
  std::optional<std::string> Qualify(std::string_view arvosPath) const;

  // The Arvos path of a Linux file, through the drive with the longest matching folder;
  // empty when no drive holds it or a name on the way has no code page form.
  std::optional<std::string> ArvosPathOf(const std::string& linuxPath) const;

  const std::map<char, std::string>& Drives() const { return drives_; }

 private:
  // The path with a drive and a separator after it; nothing for an empty or too long path.
  std::optional<std::string> Absolute(std::string_view arvosPath) const;

  std::map<char, std::string> drives_;  // letter -> Linux folder, as configured
};

}  // namespace arvos
