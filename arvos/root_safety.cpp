// Whether a host root is this user's own: a root that another user can change would let them
// choose the modules this user's programs load.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "arvos/posix.h"
#include "arvos/report.h"
#include "arvos/root.h"
#include "arvos/settings.h"

namespace arvos {
namespace {

namespace fs = std::filesystem;

struct Account {
  std::string name, home;
};

// The password database's entry for `uid`; empty names when it has none.
Account AccountOf(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return {found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

// The user's name for a message, with the number that decides.
std::string UserName(uid_t uid) {
  std::string number = "uid " + std::to_string(uid);
  std::string name = AccountOf(uid).name;
  return name.empty() ? number : name + " (" + number + ")";
}

// Why the file `st` describes (named `path`) must not be used; empty when it may.
std::string Unsafe(const struct stat& st, const std::string& path) {
  uid_t me = ::geteuid();
  if (st.st_uid != me)
    return path + " belongs to " + UserName(st.st_uid) + ", not to " + UserName(me) +
           "; only a host root of your own is used";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return path + " can be changed by " + ((st.st_mode & S_IWOTH) ? "every user" : "its group") +
           "; make it yours alone (chmod go-w)";
  return {};
}

// Why a module's file or a folder on its way (`what`, at `path`) must not be tried: code of
// another user's runs as ours once loaded. The superuser's own files are the system's and
// trusted, as the loader trusts the system's libraries.
std::string UnsafeForCode(const struct stat& st, const std::string& what, const std::string& path) {
  const uid_t me = ::geteuid();
  const std::string shown = PrintableBytes(path);
  if (st.st_uid != me && st.st_uid != 0)
    return what + " " + shown + " belongs to " + UserName(st.st_uid) + ", neither to " + UserName(me) +
           " nor to the superuser; it is not tried or loaded: copy the module into a folder of your own";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return what + " " + shown + " (owned by " + UserName(st.st_uid) + ") can be changed by " +
           ((st.st_mode & S_IWOTH) ? "every user" : "its group") +
           "; it is not tried or loaded: make it its owner's alone (chmod go-w " + shown + ")";
  return {};
}

// What the host keeps in the root's folder itself: its configuration, the database with the
// journal files SQLite keeps beside it, the installation lock, and drive C with the system's
// folders, where the programs' modules are.
constexpr const char* kRootFiles[] = {"arvos.conf",   "profile.db",        "profile.db-wal",       "profile.db-shm",
                                      "install.lock", "drive_c",           "drive_c/ARVOS",        "drive_c/ARVOS/DLL",
                                      "drive_c/ARVOS/HELP"};

}  // namespace

std::string RootRefusal(const std::string& root) {
  if (root.empty()) {
    const std::string& why = HostSettings().rootRefusal;
    return why.empty() ? "there is no host root; set ARVOS_ROOT" : why;
  }
  std::string shown = PrintableBytes(root);
  // What is examined is what is open, so it cannot be swapped between the look and the use.
  Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    if (errno == ENOENT) return {};  // made new, and private, when first used
    if (errno == ENOTDIR) return "the host root " + shown + " is not a folder";
    return {};  // what cannot be opened is reported where it is used
  }
  struct stat st {};
  if (::fstat(folder.get(), &st) != 0) return "the host root " + shown + " cannot be examined: " + std::strerror(errno);
  if (std::string why = Unsafe(st, "the host root " + shown); !why.empty()) return why;
  for (const char* name : kRootFiles) {
    // Looked at through the folder, never opened: closing a descriptor of the database's files
    // would drop the locks that this process's connection holds on them, and another process
    // would then take itself for the last one and fold away a journal still in use. Links are
    // followed, as the database and the configuration follow them.
    if (::fstatat(folder.get(), name, &st, 0) != 0) continue;
    if (std::string why = Unsafe(st, shown + "/" + name); !why.empty()) return why;
  }
  return {};
}

std::string ModuleFileRefusal(int fd, const std::string& linuxPath, const std::string& root) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "the module file " + PrintableBytes(linuxPath) + " cannot be examined";
  if (std::string why = UnsafeForCode(st, "the module file", linuxPath); !why.empty()) return why;
  if (root.empty() || !linuxPath.starts_with(root + "/")) return {};
  // The folders between the root, which is looked at on its own, and the file.
  for (auto slash = linuxPath.find('/', root.size() + 1); slash != std::string::npos;
       slash = linuxPath.find('/', slash + 1)) {
    const std::string folder = linuxPath.substr(0, slash);
    if (::stat(folder.c_str(), &st) != 0) continue;
    if (std::string why = UnsafeForCode(st, "the folder", folder); !why.empty()) return why;
  }
  return {};
}

std::string HomeRefusal(const std::string& home, const std::string& root) {
  fs::path folder(home);
  struct stat st {};
  // A home not there yet would be made inside the nearest folder that is.
  while (::stat(folder.c_str(), &st) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || !folder.has_relative_path()) return {};
    folder = folder.parent_path();
  }
  const uid_t me = ::geteuid();
  if (st.st_uid == me) return {};
  // A home not made yet below the system's folders (/home, /tmp) is made by this user, its own.
  if (folder != fs::path(home) && st.st_uid == 0) return {};
  const std::string own = AccountOf(me).home;
  const std::string suggested = own.starts_with('/') ? PrintableBytes(own + "/.local/share/arvos") : "FOLDER";
  return "the default host root " + PrintableBytes(root) + " lies in " + PrintableBytes(folder.string()) +
         ", which belongs to " + UserName(st.st_uid) + ", not to " + UserName(me) +
         "; no host root is made or used in another user's home: set ARVOS_ROOT=" + suggested +
         " (a folder of your own), or start the program with HOME set to your own home (sudo -H does)";
}

}  // namespace arvos
