#include "arvos/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "arvos/root.h"

namespace arvos {
namespace {

std::mutex gMutex;
// The lock file of each root this process holds, open until the process ends. flock, not
// fcntl: a record lock would be lost as soon as any descriptor of the file was closed here.
std::map<std::string, int> gHeld;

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
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? code::kSharingViolation : CodeFromErrno(err);
  }
  gHeld.emplace(root, fd);
  return code::kOk;
}

}  // namespace arvos
