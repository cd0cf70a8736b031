// The host of this process: its root, configuration, drives, profile database and modules,
// set up from the settings on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "arvos/config.h"
#include "arvos/database.h"
#include "arvos/modules.h"
#include "arvos/paths.h"
#include "arvos/profile.h"
#include "arvos/shell.h"

namespace arvos {

class Host {
 public:
  // Prepares the root (creating what is missing) and opens its database. A refused root
  // (RootRefusal) is reported and nothing of it is used: no configuration, no database, no
  // drive C, only the defaults and drive Z.
  explicit Host(std::string root);

  const std::string& Root() const { return root_; }
  // Why the root is not used; empty when it is.
  const std::string& Refusal() const { return refusal_; }
  const HostConfig& Config() const { return config_; }
  const DriveMap& Drives() const { return drives_; }
  Database& Db() { return database_; }
  Profile& UserProfile() { return profile_; }
  ModuleTable& Modules() { return modules_; }
  Shell& Desktop() { return shell_; }
  // Tells this host from the ones before it in the process, for what is kept about a host.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::uint64_t generation_;
  std::string root_;
  std::string refusal_;
  HostConfig config_;
  DriveMap drives_;
  Database database_;
  Profile profile_;
  ModuleTable modules_;
  Shell shell_;
};

// The host of the root in the settings, made on first use.
Host& TheHost();

// Closes the database of the host, if one was built and no other thread is inside a call or
// transaction on it, so that profile.db alone holds everything. For a program's end.
void CloseHostDatabase();

// Ends the module trials of the host, if one was built: its trial server ended and collected, and
// the thread that started it waited for. For a program's end, before its static destructors.
void EndHostTrials();

// Drops the host and reads the settings again; the next TheHost() builds a new one. For tests,
// when no other thread uses the host.
void ResetHost();

}  // namespace arvos
