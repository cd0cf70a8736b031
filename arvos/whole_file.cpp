#include "arvos/whole_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "arvos/posix.h"

namespace arvos {
namespace {

std::string ContainingFolder(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Writes all of `bytes` to a descriptor that does not block, waiting for room at most
// kStreamPatience at a time; false with errno set (ETIMEDOUT when the reader took no more).
bool WriteAllWaiting(int fd, std::string_view bytes) {
  NoBrokenPipeSignal held;
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      struct pollfd room {fd, POLLOUT, 0};
      int ready = ::poll(&room, 1, static_cast<int>(std::chrono::milliseconds(kStreamPatience).count()));
      if (ready == 0) errno = ETIMEDOUT;
      if (ready <= 0 && errno != EINTR) return false;
      continue;
    }
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Writes a regular file (or a new one) whole: a temporary file, synced, renamed into place.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& what, const std::string& temp) {
    *error = "cannot write " + path + ": " + what + ": " + std::strerror(errno);
    if (!temp.empty()) ::unlink(temp.c_str());
    return false;
  };
  std::string folder = ContainingFolder(path);
  std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // The bytes go into a file without a name first, which a killed program leaves nowhere; it
  // gets a hidden name in the same folder only once it is whole and synced, for the rename.
  Fd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  bool unnamed = fd.get() >= 0;
  std::string temp = folder + "/." + base + ".XXXXXX";
  if (!unnamed) fd = Fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return fail("cannot make a file in " + folder, "");
  std::string named = unnamed ? "" : temp;
  if (!WriteAll(fd.get(), bytes)) return fail("writing", named);
  if (::fsync(fd.get()) != 0) return fail("syncing", named);
  if (unnamed) {
    std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp = folder + "/." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno != EEXIST) return fail("naming the written file", "");
      temp.clear();
    }
    if (temp.empty()) return fail("naming the written file", "");
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("renaming", temp);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace

WholeFileTarget TargetOf(const std::string& path, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return WholeFileTarget::kFile;  // made new, or failing there
  if (S_ISREG(st.st_mode)) return WholeFileTarget::kFile;
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return WholeFileTarget::kStream;
  const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "no regular file";
  *error = "cannot write " + path + ": it is " + std::string(what) +
           ", and only a file, a character device or a FIFO is written; nothing written";
  return WholeFileTarget::kRefused;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  switch (TargetOf(path, error)) {
    case WholeFileTarget::kFile: return WriteFileWhole(path, bytes, error);
    case WholeFileTarget::kStream: {
      Fd fd(OpenStream(path, error));
      return fd.get() >= 0 && WriteToStream(fd.get(), path, bytes, error);
    }
    case WholeFileTarget::kRefused: return false;
  }
  return false;
}

int OpenStream(const std::string& path, std::string* error) {
  // Never a new file: a stream that went away meanwhile is not made into one.
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    *error = errno == ENXIO ? "cannot write " + path + ": no program reads this FIFO; nothing written"
                            : "cannot write " + path + ": " + std::strerror(errno);
  return fd;
}

bool WriteToStream(int fd, const std::string& path, std::string_view bytes, std::string* error) {
  if (WriteAllWaiting(fd, bytes)) return true;
  *error = errno == ETIMEDOUT ? "cannot write " + path + ": its reader took nothing for " +
                                    std::to_string(kStreamPatience.count()) + " seconds; the rest is not written"
                              : "cannot write " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace arvos
