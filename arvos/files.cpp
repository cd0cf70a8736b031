#include "arvos/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "arvos/paths.h"
#include "arvos/posix.h"

namespace arvos {
namespace {

// Temporary files of copies are named so that a later copy into the same folder can find the
// ones a killed process left behind.
constexpr std::string_view kTempPrefix = ".arvos-copy-";
constexpr int kTempAttempts = 8;

// True when `path` (not followed) still names the file open as `fd`.
bool Names(const std::string& path, int fd) {
  struct stat byName {}, byFd {};
  return ::lstat(path.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && byName.st_dev == byFd.st_dev &&
         byName.st_ino == byFd.st_ino;
}

int LockWaiting(int fd) {
  int rc = 0;
  do rc = ::flock(fd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// Removes the temporary files of copies into `folder` whose process died before publishing
// them. A copy under way holds a lock on its temporary file and the system drops the lock
// with the process, so a file whose lock can be taken has no copy behind it. Only regular
// files are touched, links are not followed, and a file that cannot be removed just stays.
void SweepAbandonedCopies(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!std::string_view(entry->d_name).starts_with(kTempPrefix)) continue;
    std::string path = folder + "/" + entry->d_name;
    struct stat st {};
    ReturnCode rc = code::kOk;
    Fd fd(OpenRegularFile(path, O_NOFOLLOW, &st, &rc));
    if (fd.get() < 0) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Locked: the name can no longer change hands, but it may already name a newer file.
    if (Names(path, fd.get())) ::unlink(path.c_str());
  }
}

// Makes the temporary file of a copy into `folder`, locked for the copy's life; -1 with errno
// set when it cannot. A sweep may remove the file between its making and its locking; then
// another is made. Where the file system gives no locks, no sweep can remove it either.
int MakeLockedTemp(const std::string& folder, std::string* temp) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    *temp = folder + "/" + std::string(kTempPrefix) + "XXXXXX";
    int fd = ::mkstemp(temp->data());
    if (fd < 0) return -1;
    if (LockWaiting(fd) != 0 || Names(*temp, fd)) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

ReturnCode CopyData(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CodeFromErrno(errno);
    if (got == 0) return code::kOk;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return CodeFromErrno(errno);
      done += put;
    }
  }
}

// Makes the rename itself durable.
void SyncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Puts the finished temporary file at the target: rename to replace, link to refuse an
// existing target atomically.
ReturnCode Publish(const std::string& temp, const std::string& target, CopyMode mode) {
  if (mode == CopyMode::kReplace) return ::rename(temp.c_str(), target.c_str()) == 0 ? code::kOk : CodeFromErrno(errno);
  if (::link(temp.c_str(), target.c_str()) != 0) return CodeFromErrno(errno);
  ::unlink(temp.c_str());
  return code::kOk;
}

// The code for a temporary file that cannot be made in `folder`, which resolved a moment ago:
// ENOENT then means the folder has gone (3) or takes no new files, as /proc does (5); never
// a missing source.
ReturnCode TempFileCode(int err, const std::string& folder) {
  if (err != ENOENT) return CodeFromErrno(err);
  return IsDirectory(folder) ? code::kAccessDenied : code::kPathNotFound;
}

}  // namespace

int OpenRegularFile(const std::string& linuxPath, int flags, struct stat* st, ReturnCode* rc) {
  int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0) {
    *rc = CodeFromErrno(errno);
    return -1;
  }
  *rc = ::fstat(fd, st) != 0 ? CodeFromErrno(errno) : S_ISREG(st->st_mode) ? code::kOk : code::kAccessDenied;
  if (*rc == code::kOk) return fd;
  ::close(fd);
  return -1;
}

ReturnCode CopyIntoPlace(const std::string& source, const std::string& target, CopyMode mode) {
  struct stat st {};
  ReturnCode opened = code::kOk;
  Fd in(OpenRegularFile(source, 0, &st, &opened));
  if (in.get() < 0) return opened;
  if (IsDirectory(target)) return code::kAccessDenied;

  std::string folder = FolderOf(target);
  SweepAbandonedCopies(folder);
  std::string temp;
  Fd out(MakeLockedTemp(folder, &temp));
  if (out.get() < 0) return TempFileCode(errno, folder);
  ReturnCode rc = CopyData(in.get(), out.get());
  // The copy is the user's alone to change, whatever the source allowed: a module that others
  // could write would be refused.
  if (rc == code::kOk && ::fchmod(out.get(), st.st_mode & 0755) != 0) rc = CodeFromErrno(errno);
  if (rc == code::kOk && ::fsync(out.get()) != 0) rc = CodeFromErrno(errno);
  if (rc == code::kOk) rc = Publish(temp, target, mode);
  if (rc != code::kOk) {
    ::unlink(temp.c_str());
    return rc;
  }
  SyncFolder(folder);
  return code::kOk;
}

ReturnCode FileCopy(const DriveMap& drives, std::string_view source, std::string_view target, CopyMode mode) {
  Resolution from = drives.Resolve(source);
  if (ReturnCode rc = from.MissingCode(); rc != code::kOk) return rc;
  Resolution to = drives.Resolve(target);
  if (to.code != code::kOk || to.state == Resolution::State::kFolderMissing) return code::kPathNotFound;
  return CopyIntoPlace(from.linuxPath, to.linuxPath, mode);
}

ReturnCode FileDelete(const DriveMap& drives, std::string_view path) {
  Resolution r = drives.Resolve(path);
  if (ReturnCode rc = r.MissingCode(); rc != code::kOk) return rc;
  if (IsDirectory(r.linuxPath)) return code::kAccessDenied;
  return ::unlink(r.linuxPath.c_str()) == 0 ? code::kOk : CodeFromErrno(errno);
}

bool FileCanRead(const DriveMap& drives, std::string_view path) {
  Resolution r = drives.Resolve(path);
  if (r.MissingCode() != code::kOk) return false;
  struct stat st {};
  ReturnCode rc = code::kOk;
  Fd fd(OpenRegularFile(r.linuxPath, 0, &st, &rc));
  return fd.get() >= 0;
}

}  // namespace arvos
