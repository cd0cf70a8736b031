#include "arvos/host.h"

#include <mutex>

#include "arvos/root.h"
#include "arvos/settings.h"

namespace arvos {
namespace {

std::mutex gHostMutex;
std::unique_ptr<Host> gHost;

std::string Prepared(std::string root) {
  PrepareRoot(root, nullptr);
  return root;
}

}  // namespace

Host::Host(std::string root)
    : root_(Prepared(std::move(root))),
      config_(ReadConfig(root_)),
      drives_(config_.drives),
      database_(root_ + "/profile.db"),
      profile_(database_),
      modules_(drives_, config_.libpath),
      shell_(database_, profile_, modules_) {}

Host& TheHost() {
  std::lock_guard lock(gHostMutex);
  if (!gHost) gHost = std::make_unique<Host>(HostSettings().root);
  return *gHost;
}

void ResetHost() {
  std::lock_guard lock(gHostMutex);
  gHost.reset();
  ReloadSettings();
}

}  // namespace arvos
