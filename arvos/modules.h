// Modules: Linux shared objects loaded by Arvos path or by bare name along LIBPATH, and the
// built-in window-system module ZLWIN, whose file is the stub in the system DLL folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arvos/codes.h"
#include "arvos/module_probe.h"
#include "arvos/work_pool.h"

namespace arvos {

class DriveMap;

using ModuleHandle = std::uint32_t;

class ModuleTable {
 public:
  // Modules inside the host root `root` are refused when a folder on their way there is
  // another user's (ModuleFileRefusal); trial verdicts are kept in its file `module-trials`
  // across runs (no root: for the process only).
  ModuleTable(const DriveMap& drives, std::vector<std::string> libpath, std::string root = {});
  ~ModuleTable();
  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;

  // Loads a module; the same file loaded again gets the same handle and one more reference.
  // 2/3 for a missing file or folder, 5 for a folder, an unreadable file or one that another
  // user can change (said on stderr, once a file, before any trial), 193 for a file
  // that is not a loadable shared object or whose trial load in a process of its own crashed,
  // ended that process or did not end in time; then `failName` gets the module's file name.
  ReturnCode Load(std::string_view name, ModuleHandle* handle, std::string* failName);
  // Loads a module as Load does, on a thread of the table's own (up to kParallelTrials at once),
  // and calls `done` there with the code and the handle: the caller does not wait for a trial.
  // `done` must not wait for the host to be built. Loads not yet started when the table goes are
  // dropped; those under way are waited for.
  void LoadElsewhere(std::string name, std::function<void(ReturnCode, ModuleHandle)> done);
  // The Arvos path of a loaded module's file.
  ReturnCode QueryFileName(ModuleHandle handle, std::string* arvosPath);
  ReturnCode Free(ModuleHandle handle);
  // Installs `newModule` atomically over the module file `target` (a backup copy first when
  // asked); with no new module, lets go of the file so it can be deleted. 2 when there is
  // no file at `target`.
  ReturnCode Replace(std::string_view target, std::optional<std::string_view> newModule,
                     std::optional<std::string_view> backup);
  // An exported symbol of a loaded module; null for none or for the built-in module.
  void* Symbol(ModuleHandle handle, const char* name);

  // The Linux file of a bare module name found along LIBPATH ("OVANI" -> .../OVANI.DLL).
  std::optional<std::string> SearchLibpath(std::string_view bareName) const;

  // Called with the module's file after each trial that passed and before the module is loaded.
  // For tests, which change the file there.
  void AfterTrial(std::function<void(const std::string& linuxPath)> hook);

  // The process is ending: the module trials' server ends with it (see ModuleProbe::EndServer).
  void EndTrials() { probe_.EndServer(); }

 private:
  struct Entry {
    std::string linuxPath;
    void* library = nullptr;  // null for the built-in module
    ModuleIdentity identity;  // of the file when it was loaded
    unsigned references = 0;
  };

  bool IsBuiltinFile(const std::string& linuxPath) const;
  ReturnCode LoadFile(const std::string& linuxPath, bool builtin, ModuleHandle* handle);
  ReturnCode LoadTried(const std::string& linuxPath, const struct stat& st, int file, ModuleHandle* handle);
  bool FindLoaded(const ModuleIdentity& identity, ModuleHandle* handle);
  void Add(Entry entry, ModuleHandle* handle);

  // Why the open module file must not be tried; said once for each file.
  bool Refused(int file, const std::string& linuxPath);

  const DriveMap& drives_;
  std::vector<std::string> libpath_;
  std::string root_;
  ModuleProbe probe_;
  std::mutex mutex_;
  std::map<ModuleHandle, Entry> loaded_;
  ModuleHandle next_ = 1;
  std::function<void(const std::string&)> afterTrial_;
  std::set<std::string> refusalsSaid_;
  // Last: its threads end before the rest of the table goes.
  WorkPool loaders_{kParallelTrials};
};

// True for a module name without a folder or an extension ("OVANI", "ZLWIN").
bool IsBareModuleName(std::string_view name);

}  // namespace arvos
