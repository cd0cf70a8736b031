// The trial load of a module file in a process of its own. A shared object runs code of its own
// while it is loaded (its constructors); one whose code crashes, ends the process or never
// returns must cost only the trial process, never the program that asked for the module.
#pragma once

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace arvos {

// The trial program's exit statuses; anything else (a signal, another status, no end within the
// time limit) means the module cannot be loaded.
inline constexpr int kProbeLoaded = 73;
inline constexpr int kProbeRefused = 74;
// The trial program's file name, next to the program that uses the host.
inline constexpr const char* kProbeProgramName = "arvos-probe";

class ModuleProbe {
 public:
  // True when the module file (opened and described by `st`) loads in a trial process within
  // the time limit. A file tried before with the same identity, size and modification time is
  // not tried again. Without a trial program the module is taken as loadable (with one note).
  bool Loads(const std::string& linuxPath, const struct stat& st);

 private:
  using Key = std::tuple<dev_t, ino_t, off_t, long, long>;

  std::mutex mutex_;
  std::map<Key, bool> results_;
};

}  // namespace arvos
