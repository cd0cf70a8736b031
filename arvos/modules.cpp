#include "arvos/modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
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

namespace arvos {
namespace {

constexpr std::string_view kBuiltinName = "ZLWIN";

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A path under which the dynamic loader has never seen a library. The loader recognises a
// library already loaded by its path text before it looks at the file, so a module file that
// was replaced on disk must be opened under a fresh name to get the new contents.
std::string FreshAlias(const std::string& linuxPath) {
  static std::atomic<unsigned> counter{0};
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/arvos-module-" + std::to_string(::getpid()) +
                    "-" + std::to_string(counter++);
  if (::mkdir(dir.c_str(), 0700) != 0) return {};
  std::string alias = dir + "/" + BaseName(linuxPath);
  if (::symlink(linuxPath.c_str(), alias.c_str()) != 0) {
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

}  // namespace

bool IsBareModuleName(std::string_view name) {
  return !name.empty() && name.find_first_of("\\/:.") == std::string_view::npos;
}

ModuleTable::ModuleTable(const DriveMap& drives, std::vector<std::string> libpath)
    : drives_(drives), libpath_(std::move(libpath)) {}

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

void* ModuleTable::OpenLibrary(const std::string& linuxPath) {
  // Something under this path text may still be mapped from before a replacement.
  if (void* stale = ::dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    ::dlclose(stale);
    std::string alias = FreshAlias(linuxPath);
    if (alias.empty()) return nullptr;
    void* library = ::dlopen(alias.c_str(), RTLD_NOW | RTLD_LOCAL);
    DropAlias(alias);
    return library;
  }
  return ::dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

ReturnCode ModuleTable::LoadFile(const std::string& linuxPath, bool builtin, ModuleHandle* handle) {
  // The first load of any module (the window system's, at a program's start) readies the trials.
  probe_.Prepare();
  // Nothing but a regular file goes on to the loader.
  struct stat st {};
  ReturnCode opened = code::kOk;
  Fd file(OpenRegularFile(linuxPath, 0, &st, &opened));
  if (file.get() < 0) return opened;
  if (!builtin && !SegmentsWithinFile(file.get(), st.st_size)) return code::kBadModule;

  {
    std::lock_guard lock(mutex_);
    if (FindLoaded(st, handle)) return code::kOk;
  }
  // Tried outside the lock: a trial may take up to its time limit, and other loads go on.
  if (!builtin && !probe_.Loads(linuxPath, st)) return code::kBadModule;

  std::lock_guard lock(mutex_);
  if (FindLoaded(st, handle)) return code::kOk;
  Entry entry{linuxPath, nullptr, st.st_dev, st.st_ino, 1};
  if (!builtin) {
    entry.library = OpenLibrary(linuxPath);
    if (!entry.library) return code::kBadModule;
  }
  *handle = next_++;
  loaded_.emplace(*handle, std::move(entry));
  return code::kOk;
}

// A module of this file already loaded gets one more reference; the caller holds mutex_.
bool ModuleTable::FindLoaded(const struct stat& st, ModuleHandle* handle) {
  for (auto& [h, entry] : loaded_) {
    if (entry.device == st.st_dev && entry.inode == st.st_ino) {
      ++entry.references;
      *handle = h;
      return true;
    }
  }
  return false;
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
