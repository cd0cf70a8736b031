// What the trials of module files answered, kept in a small file of the host root so that a
// module file that has not changed is not tried again in a later run: a module whose start-up
// code hangs costs its time limit once, not at every start.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace arvos {

// A module file as it was tried: the file (device and inode), its size and its modification time.
struct ModuleIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::time_t seconds = 0;
  long nanoseconds = 0;

  static ModuleIdentity Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }
  auto Tied() const { return std::tie(device, inode, size, seconds, nanoseconds); }
  bool operator<(const ModuleIdentity& other) const { return Tied() < other.Tied(); }
  bool operator==(const ModuleIdentity& other) const { return Tied() == other.Tied(); }
};

// The most verdicts the file keeps; beyond, the oldest-numbered files are forgotten.
inline constexpr std::size_t kMostVerdicts = 1024;

class TrialVerdicts {
 public:
  // Verdicts kept in `file` (read at the first look), and for the process; an empty name keeps
  // them for the process only. A file that is not this user's own, can be written by others, or
  // is damaged in any line is not believed at all.
  explicit TrialVerdicts(std::string file);

  // The verdict for exactly this identity: true when the module loads, false when it does not.
  std::optional<bool> Find(const ModuleIdentity& identity);
  // Keeps a verdict, and writes the file anew (what it held that is believable, and this).
  void Remember(const ModuleIdentity& identity, bool loads);

 private:
  std::mutex mutex_;
  std::string file_;
  bool read_ = false;
  std::map<ModuleIdentity, bool> verdicts_;
};

// The verdicts of a file's text; nullopt when any of it is not as written by Remember. For tests.
std::optional<std::map<ModuleIdentity, bool>> ParseVerdicts(const std::string& text);

}  // namespace arvos
