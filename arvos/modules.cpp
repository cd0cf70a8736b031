#include "arvos/modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "arvos/ascii.h"
#include "arvos/files.h"
#include "arvos/paths.h"
#include "arvos/posix.h"
#include "arvos/report.h"
#include "arvos/root.h"

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace arvos {
namespace {

constexpr std::string_view kBuiltinName = "ZLWIN";
// A module file larger than this is not copied.
constexpr off_t kLargestModule = off_t{1} << 30;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A path under which the dynamic loader has never seen a library, a link to `target`. The loader
// recognises a library already loaded by its path text before it looks at the file, and both a
// file's contents and descriptor numbers change, so each library is opened under a fresh name.
std::string FreshAlias(const std::string& linuxPath, const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/arvos-module-" + std::to_string(::getpid()) +
                    "-" + std::to_string(counter++);
  if (::mkdir(dir.c_str(), 0700) != 0) return {};
  std::string alias = dir + "/" + BaseName(linuxPath);
  if (::symlink(target.c_str(), alias.c_str()) != 0) {
    ::rmdir(dir.c_str());
    return {};
  }
  return alias;
}

void DropAlias(const std::string& alias) {
  ::unlink(alias.c_str());
  ::rmdir(FolderOf(alias).c_str());
}

// The file name of a module that failed to load: as found on disk when its path got that
// far, else the last component as given, a bare name being sought as NAME.DLL.
std::string FailedFileName(std::string_view name, const std::string& linuxPath) {
  if (!linuxPath.empty()) return BaseName(linuxPath);
  if (IsBareModuleName(name)) return std::string(name) + ".DLL";
  auto cut = name.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// False when a shared object of this machine's class has program headers or loadable
// segments that reach past the end of its `size` bytes, as a cut-off file has: the loader maps
// such segments all the same, and its first touch of a page beyond the end kills the process
// (SIGBUS). Anything else is left to the loader to accept or refuse.
bool SegmentsWithinFile(int fd, off_t size) {
  ElfW(Ehdr) header{};
  if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return true;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32))
    return true;
  if (header.e_phentsize != sizeof(ElfW(Phdr))) return false;
  const auto fileSize = static_cast<std::uint64_t>(size);
  const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (header.e_phoff > fileSize || tableSize > fileSize - header.e_phoff) return false;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (::pread(fd, segments.data(), tableSize, static_cast<off_t>(header.e_phoff)) != static_cast<ssize_t>(tableSize))
    return false;
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type != PT_LOAD) continue;
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset) return false;
  }
  return true;
}

// The bytes of a module file, as tried and as loaded.
struct Image {
  Fd fd;
  off_t size = 0;
  bool steady = false;  // the file did not change while it was read
};

// The open file itself as the image: still the file that was checked, though its bytes could be
// written over.
Image OpenFileImage(int file, const struct stat& st) {
  Image image;
  image.fd = Fd(::fcntl(file, F_DUPFD_CLOEXEC, 0));
  image.size = st.st_size;
  image.steady = true;
  return image;
}

// False when the system does not let code run from such a file: its pages cannot be mapped for
// execution.
bool Executable(int fd) {
  void* page = ::mmap(nullptr, 1, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  if (page == MAP_FAILED) return false;
  ::munmap(page, 1);
  return true;
}

// Copies the bytes of the open `file` into a file of this process's own, sealed so that nobody
// can change it, memory the kernel holds: what is tried is then what is loaded, whatever happens
// to the module's file meanwhile. Where no such file can be made, or code may not run from one,
// the open file itself stands in.
Image PrivateImage(int file, const struct stat& before, const std::string& linuxPath) {
  if (before.st_size == 0 || before.st_size > kLargestModule) return OpenFileImage(file, before);
  int copy = ::memfd_create(BaseName(linuxPath).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
  if (copy < 0 && errno == EINVAL) copy = ::memfd_create(BaseName(linuxPath).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (copy < 0) return OpenFileImage(file, before);
  Image image;
  image.fd = Fd(copy);
  std::vector<char> buffer(64 * 1024);
  off_t done = 0;
  for (;;) {
    const ssize_t n = ::pread(file, buffer.data(), buffer.size(), done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || done > kLargestModule) return Image{Fd(), 0, false};
    if (n == 0) break;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(copy, buffer.data() + written, static_cast<std::size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return Image{Fd(), 0, false};
      written += w;
    }
    done += n;
  }
  ::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  if (done == 0 || !Executable(copy)) return OpenFileImage(file, before);
  struct stat after {};
  image.size = done;
  image.steady = ::fstat(file, &after) == 0 && done == before.st_size && after.st_size == before.st_size &&
                 after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  return image;
}

// Loads the library whose bytes are open at `fd`.
void* OpenLibrary(int fd, const std::string& linuxPath) {
  const std::string direct = "/proc/self/fd/" + std::to_string(fd);
  std::string alias = FreshAlias(linuxPath, direct);
  if (alias.empty()) {
    // Without a folder for the link, the descriptor's own name serves while the loader knows no
    // library by it.
    if (void* known = ::dlopen(direct.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(known);
      return nullptr;
    }
    return ::dlopen(direct.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void* library = ::dlopen(alias.c_str(), RTLD_NOW | RTLD_LOCAL);
  DropAlias(alias);
  return library;
}

}  // namespace

bool IsBareModuleName(std::string_view name) {
  return !name.empty() && name.find_first_of("\\/:.") == std::string_view::npos;
}

ModuleTable::ModuleTable(const DriveMap& drives, std::vector<std::string> libpath, std::string root)
    : drives_(drives),
      libpath_(std::move(libpath)),
      root_(std::move(root)),
      probe_(root_.empty() ? std::string() : root_ + "/module-trials") {}

ModuleTable::~ModuleTable() {
  // Libraries stay mapped: code of theirs may still run on another thread at process end.
}

std::optional<std::string> ModuleTable::SearchLibpath(std::string_view bareName) const {
  for (const auto& folder : libpath_) {
    Resolution r = drives_.Resolve(folder + "\\" + std::string(bareName) + ".DLL");
    if (r.MissingCode() == code::kOk) return r.linuxPath;
  }
  return std::nullopt;
}

bool ModuleTable::IsBuiltinFile(const std::string& linuxPath) const {
  // The stub stands for the built-in module however it is named: by bare name or by path.
  auto stub = SearchLibpath(kBuiltinName);
  std::error_code ec;
  return stub && std::filesystem::equivalent(*stub, linuxPath, ec);
}

ReturnCode ModuleTable::Load(std::string_view name, ModuleHandle* handle, std::string* failName) {
  *handle = 0;
  std::string linuxPath;
  ReturnCode rc = code::kOk;
  if (IsBareModuleName(name)) {
    auto found = SearchLibpath(name);
    rc = found ? code::kOk : code::kFileNotFound;
    if (found) linuxPath = *found;
  } else {
    Resolution r = drives_.Resolve(name);
    rc = r.MissingCode();
    linuxPath = r.linuxPath;
  }
  if (rc == code::kOk) rc = LoadFile(linuxPath, IsBuiltinFile(linuxPath), handle);
  // A missing module is named too: the caller's message needs it most then.
  if (rc != code::kOk && failName) *failName = FailedFileName(name, linuxPath);
  return rc;
}

ReturnCode ModuleTable::LoadFile(const std::string& linuxPath, bool builtin, ModuleHandle* handle) {
  // The first load of any module (the window system's, at a program's start) readies the trials.
  probe_.Prepare();
  // Nothing but a regular file goes on to the loader.
  struct stat st {};
  ReturnCode opened = code::kOk;
  Fd file(OpenRegularFile(linuxPath, 0, &st, &opened));
  if (file.get() < 0) return opened;
  if (!builtin && Refused(file.get(), linuxPath)) return code::kAccessDenied;
  {
    const ModuleIdentity identity = ModuleIdentity::Of(st);
    std::lock_guard lock(mutex_);
    if (FindLoaded(identity, handle)) return code::kOk;
    if (builtin) {
      Add({linuxPath, nullptr, identity, 1}, handle);
      return code::kOk;
    }
  }
  return LoadTried(linuxPath, st, file.get(), handle);
}

ReturnCode ModuleTable::LoadTried(const std::string& linuxPath, const struct stat& st, int file,
                                  ModuleHandle* handle) {
  const ModuleIdentity identity = ModuleIdentity::Of(st);
  Image image = PrivateImage(file, st, linuxPath);
  if (image.fd.get() < 0 || !SegmentsWithinFile(image.fd.get(), image.size)) return code::kBadModule;
  // Tried outside the lock: a trial may take up to its time limit, and other loads go on.
  if (!probe_.Loads(image.fd.get(), image.steady ? std::optional(identity) : std::nullopt)) return code::kBadModule;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = afterTrial_;
  }
  if (hook) hook(linuxPath);

  std::lock_guard lock(mutex_);
  if (FindLoaded(identity, handle)) return code::kOk;
  void* library = OpenLibrary(image.fd.get(), linuxPath);
  if (!library) return code::kBadModule;
  Add({linuxPath, library, identity, 1}, handle);
  return code::kOk;
}

bool ModuleTable::Refused(int file, const std::string& linuxPath) {
  const std::string why = ModuleFileRefusal(file, linuxPath, root_);
  if (why.empty()) return false;
  std::lock_guard lock(mutex_);
  if (refusalsSaid_.insert(linuxPath).second) ReportError(why);
  return true;
}

// The caller holds mutex_.
void ModuleTable::Add(Entry entry, ModuleHandle* handle) {
  *handle = next_++;
  loaded_.emplace(*handle, std::move(entry));
}

// A module of this file, unchanged, already loaded gets one more reference; the caller holds
// mutex_.
bool ModuleTable::FindLoaded(const ModuleIdentity& identity, ModuleHandle* handle) {
  for (auto& [h, entry] : loaded_) {
    if (entry.identity == identity) {
      ++entry.references;
      *handle = h;
      return true;
    }
  }
  return false;
}

void ModuleTable::LoadElsewhere(std::string name, std::function<void(ReturnCode, ModuleHandle)> done) {
  loaders_.Post([this, name = std::move(name), done = std::move(done)] {
    ModuleHandle handle = 0;
    const ReturnCode rc = Load(name, &handle, nullptr);
    done(rc, handle);
  });
}

void ModuleTable::AfterTrial(std::function<void(const std::string& linuxPath)> hook) {
  std::lock_guard lock(mutex_);
  afterTrial_ = std::move(hook);
}

ReturnCode ModuleTable::QueryFileName(ModuleHandle handle, std::string* arvosPath) {
  std::lock_guard lock(mutex_);
  auto it = loaded_.find(handle);
  if (it == loaded_.end()) return code::kInvalidHandle;
  auto path = drives_.ArvosPathOf(it->second.linuxPath);
  if (!path) return code::kPathNotFound;
  *arvosPath = *path;
  return code::kOk;
}

ReturnCode ModuleTable::Free(ModuleHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = loaded_.find(handle);
  if (it == loaded_.end()) return code::kInvalidHandle;
  if (--it->second.references == 0) {
    if (it->second.library) ::dlclose(it->second.library);
    loaded_.erase(it);
  }
  return code::kOk;
}

void* ModuleTable::Symbol(ModuleHandle handle, const char* name) {
  std::lock_guard lock(mutex_);
  auto it = loaded_.find(handle);
  if (it == loaded_.end() || !it->second.library) return nullptr;
  return ::dlsym(it->second.library, name);
}

ReturnCode ModuleTable::Replace(std::string_view target, std::optional<std::string_view> newModule,
                                std::optional<std::string_view> backup) {
  Resolution to = drives_.Resolve(target);
  if (ReturnCode rc = to.MissingCode(); rc != code::kOk) return rc;
  if (IsDirectory(to.linuxPath)) return code::kAccessDenied;
  if (backup) {
    Resolution copy = drives_.Resolve(*backup);
    if (copy.code != code::kOk || copy.state == Resolution::State::kFolderMissing) return code::kPathNotFound;
    if (ReturnCode rc = CopyIntoPlace(to.linuxPath, copy.linuxPath, CopyMode::kReplace); rc != code::kOk) return rc;
  }
  // Without a new module there is nothing to install: a module mapped by this process holds
  // no lock on its file here, so the file can be deleted as it is.
  if (!newModule) return code::kOk;
  Resolution from = drives_.Resolve(*newModule);
  if (ReturnCode rc = from.MissingCode(); rc != code::kOk) return rc;
  return CopyIntoPlace(from.linuxPath, to.linuxPath, CopyMode::kReplace);
}

}  // namespace arvos
