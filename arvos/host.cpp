#include "arvos/host.h"

#include <atomic>
#include <mutex>

#include "arvos/root.h"
#include "arvos/settings.h"

namespace arvos {
namespace {

std::mutex gHostMutex;  // held while the host is built or torn down
std::unique_ptr<Host> gHost;
// The built host, handed out without the lock: a caller inside one of its transactions must not
// wait on a lock that is held around the transactions of building it.
std::atomic<Host*> gReady{nullptr};

std::atomic<std::uint64_t> gGenerations{0};

std::string Prepared(std::string root) {
  PrepareRoot(root, nullptr);
  return root;
}

}  // namespace

Host::Host(std::string root)
    : generation_(++gGenerations),
      root_(Prepared(std::move(root))),
      config_(ReadConfig(root_)),
      drives_(config_.drives),
      database_(root_ + "/profile.db"),
      profile_(database_),
      modules_(drives_, config_.libpath, root_ + "/module-trials"),
      shell_(database_, profile_, modules_) {}

Host& TheHost() {
  if (Host* host = gReady.load(std::memory_order_acquire)) return *host;
  std::lock_guard lock(gHostMutex);
  if (!gHost) {
    gHost = std::make_unique<Host>(HostSettings().root);
    gReady.store(gHost.get(), std::memory_order_release);
  }
  return *gHost;
}

void CloseHostDatabase() {
  if (Host* host = gReady.load(std::memory_order_acquire)) host->Db().CloseIfIdle();
}

void ResetHost() {
  std::lock_guard lock(gHostMutex);
  gReady.store(nullptr, std::memory_order_release);
  gHost.reset();
  ReloadSettings();
}

}  // namespace arvos
