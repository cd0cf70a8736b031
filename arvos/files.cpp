#include "arvos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "arvos/paths.h"
#include "arvos/posix.h"

namespace arvos {
namespace {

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

ReturnCode CopyIntoPlace(const std::string& source, const std::string& target, CopyMode mode) {
  // Not blocking: opening a pipe for reading would wait for a writer; it is refused below.
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return CodeFromErrno(errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return CodeFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return code::kAccessDenied;
  if (IsDirectory(target)) return code::kAccessDenied;

  std::string folder = FolderOf(target);
  std::string temp = folder + "/.arvos-copy-XXXXXX";
  Fd out(::mkstemp(temp.data()));
  if (out.get() < 0) return TempFileCode(errno, folder);
  ReturnCode rc = CopyData(in.get(), out.get());
  if (rc == code::kOk && ::fchmod(out.get(), st.st_mode & 0777) != 0) rc = CodeFromErrno(errno);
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
  // Not blocking: opening a pipe for reading would wait for a writer.
  Fd fd(::open(r.linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  return fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace arvos
