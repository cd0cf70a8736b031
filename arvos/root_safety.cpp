// Whether a host root is this user's own: a root that another user can change would let them
// choose the modules this user's programs load.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "arvos/posix.h"
#include "arvos/report.h"
#include "arvos/root.h"

namespace arvos {
namespace {

// The user's name for a message, with the number that decides.
std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::string number = "uid " + std::to_string(uid);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return number;
  return std::string(found->pw_name) + " (" + number + ")";
}

// Why what `fd` has open (named `path`) must not be used; empty when it may.
std::string Unsafe(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return path + " cannot be examined: " + std::strerror(errno);
  uid_t me = ::geteuid();
  if (st.st_uid != me)
    return path + " belongs to " + UserName(st.st_uid) + ", not to " + UserName(me) +
           "; only a host root of your own is used";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return path + " can be changed by " + ((st.st_mode & S_IWOTH) ? "every user" : "its group") +
           "; make it yours alone (chmod go-w)";
  return {};
}

}  // namespace

std::string RootRefusal(const std::string& root) {
  if (root.empty())
    return "there is no host root: HOME is not set and the password database has no home folder for you; "
           "set ARVOS_ROOT";
  std::string shown = PrintableBytes(root);
  // What is examined is what is open, so it cannot be swapped between the look and the use.
  Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    if (errno == ENOENT) return {};  // made new, and private, when first used
    if (errno == ENOTDIR) return "the host root " + shown + " is not a folder";
    return {};  // what cannot be opened is reported where it is used
  }
  if (std::string why = Unsafe(folder.get(), "the host root " + shown); !why.empty()) return why;
  for (const char* name : {"arvos.conf", "profile.db"}) {
    // Links are followed, as the database and the configuration follow them; a FIFO must not block.
    Fd file(::openat(folder.get(), name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) continue;
    if (std::string why = Unsafe(file.get(), shown + "/" + name); !why.empty()) return why;
  }
  return {};
}

}  // namespace arvos
