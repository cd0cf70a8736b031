// Helpers for tests of the desktop shell: the product module on the fixture's drive C, a
// profile value as stored, and a count of the database's commits.
#pragma once

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "arvos/display/desktop.h"
#include "arvos/host.h"
#include "tests/support/temp_host.h"

namespace arvos {

// For comparing and printing class lists in expectations.
inline bool operator==(const ShellClass& a, const ShellClass& b) { return a.name == b.name && a.module == b.module; }
inline void PrintTo(const ShellClass& c, std::ostream* os) { *os << "{" << c.name << ", " << c.module << "}"; }

}  // namespace arvos

namespace arvos::display {

inline void PrintTo(const IconPicture& p, std::ostream* os) {
  *os << p.width << "x" << p.height << (p.pixels.empty() ? " (empty)" : "");
}

}  // namespace arvos::display

namespace testing_support {

// A TempHost whose drive C holds OVANI.DLL in the system DLL folder, on the default LIBPATH.
class OvaniHost : public TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    InstallOvani("ARVOS/DLL/OVANI.DLL");
  }

  // Copies the built product module to a path inside drive C and returns its Linux path.
  std::string InstallOvani(const std::string& relative) const {
    return WriteFile(DriveC(relative), ReadFile(OVANI_MODULE));
  }

  static arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }

  // A profile value's bytes, as stored (text values end with their zero).
  static std::optional<std::string> Value(std::string_view app, std::string_view key) {
    return arvos::TheHost().UserProfile().ReadValue(app, key);
  }
};

// Icon `number` of the built product module, read straight from it; empty when it has none.
inline arvos::display::IconPicture ProductIcon(std::uint32_t number) {
  void* module = ::dlopen(OVANI_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (!module) return {};
  auto query = reinterpret_cast<ArvosQueryIconFunction>(::dlsym(module, ARVOS_QUERY_ICON_SYMBOL));
  const ArvosIcon* icon = query ? query(number) : nullptr;
  arvos::display::IconPicture picture;
  if (icon) picture = {icon->width, icon->height, {icon->pixels, icon->pixels + icon->width * icon->height}};
  ::dlclose(module);
  return picture;
}

// How the shell stores a handle in the profile: decimal text with its zero.
inline std::string DecimalValue(std::uint32_t handle) { return std::to_string(handle) + '\0'; }

// Counts the commits of the host's database connection while it lives.
class CommitCounter {
 public:
  CommitCounter() : db_(arvos::TheHost().Db().Handle()) { sqlite3_commit_hook(db_, &Count, &count_); }
  ~CommitCounter() { sqlite3_commit_hook(db_, nullptr, nullptr); }
  CommitCounter(const CommitCounter&) = delete;
  CommitCounter& operator=(const CommitCounter&) = delete;

  int Commits() const { return count_; }

 private:
  static int Count(void* count) {
    ++*static_cast<int*>(count);
    return 0;  // let the commit go ahead
  }

  sqlite3* db_;
  int count_ = 0;
};

}  // namespace testing_support
