#include "arvos/root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "arvos/config.h"
#include "arvos/posix.h"
#include "arvos/report.h"

namespace arvos {
namespace {

namespace fs = std::filesystem;

bool MakeFolder(const fs::path& path, std::vector<std::string>* created) {
  if (IsDirectory(path)) return true;
  if (!MakePrivateFolders(path.string())) {
    ReportError("cannot create the folder " + PrintableBytes(path.string()) + ": " + std::strerror(errno));
    return false;
  }
  if (created) created->push_back(path.string());
  return true;
}

// Only this user may read what the host keeps: the profile is personal data.
bool MakeFile(const fs::path& path, const std::string& text, std::vector<std::string>* created) {
  // O_EXCL: a file that is there, or a link, is never written through.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0 && errno == EEXIST) return true;
  bool written = fd.get() >= 0;
  for (std::size_t done = 0; written && done < text.size();) {
    ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  if (!written) {
    ReportError("cannot write " + PrintableBytes(path.string()) + ": " + std::strerror(errno));
    return false;
  }
  if (created) created->push_back(path.string());
  return true;
}

}  // namespace

bool MakePrivateFolders(const std::string& path) {
  fs::path made;
  for (const fs::path& part : fs::path(path)) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (IsDirectory(path)) return true;
  errno = ENOTDIR;
  return false;
}

bool PrepareRoot(const std::string& root, std::vector<std::string>* created) {
  fs::path base(root);
  fs::path system = base / "drive_c" / "ARVOS";
  // The folder is looked at once it stands, so that nothing is made inside another user's.
  if (!root.empty() && !MakeFolder(base, created)) return false;
  if (std::string why = RootRefusal(root); !why.empty()) {
    ReportError(why);
    return false;
  }
  return MakeFile(base / "arvos.conf", DefaultConfigText(), created) && MakeFile(base / "profile.db", "", created) &&
         MakeFolder(system / "DLL", created) && MakeFolder(system / "HELP", created) &&
         MakeFile(system / "DLL" / "ZLWIN.DLL", kWindowLibraryStub, created);
}

}  // namespace arvos
