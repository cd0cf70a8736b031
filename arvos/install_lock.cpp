#include "arvos/install_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "arvos/fork_guard.h"
#include "arvos/root.h"

namespace arvos {
namespace {

std::mutex gMutex;
// The lock file of each root this process holds, open until the process ends. A record lock,
// not flock: a record lock belongs to the process and no fork inherits it, so a process the host
// did not mean to start (a fork of a module's start-up code) never holds the installation. Its
// catch, that closing any descriptor of the file lets the lock go, is kept away by opening the
// file here only and never closing it.
std::map<std::string, int> gHeld;

// Waits for nothing: a second installer is turned away at once.
bool Lock(int fd, int* err) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (::fcntl(fd, F_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    *err = errno;
    return false;
  }
  return true;
}

}  // namespace

ReturnCode AcquireInstallLock(const std::string& root) {
  std::lock_guard lock(gMutex);
  if (gHeld.count(root)) return code::kOk;
  // Two installers on a host that does not exist yet must meet at one lock too.
  MakePrivateFolders(root);
  // Another user's root is not written to; its refusal has been said where the host was made.
  if (!RootRefusal(root).empty()) return code::kAccessDenied;
  // Close-on-exec: a program this one starts must not hold the lock after this one has ended.
  int fd = ::open((root + "/install.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return CodeFromErrno(errno);
  int err = 0;
  if (!Lock(fd, &err)) {
    ::close(fd);
    return err == EACCES || err == EAGAIN ? code::kSharingViolation : CodeFromErrno(err);
  }
  // Nor does a fork keep the file open.
  GuardDescriptor(fd);
  gHeld.emplace(root, fd);
  return code::kOk;
}

}  // namespace arvos
