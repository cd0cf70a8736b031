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

// Why `root` is refused, after it was prepared as far as it may be; empty when it is used.
std::string Prepared(const std::string& root) {
  PrepareRoot(root, nullptr);
  return RootRefusal(root);
}

HostConfig ConfigOf(const std::string& root, bool refused) {
  if (!refused) return ReadConfig(root);
  HostConfig config;
  config.drives = {{'Z', "/"}};
  return config;
}

}  // namespace

Host::Host(std::string root)
    : generation_(++gGenerations),
      root_(std::move(root)),
      refusal_(Prepared(root_)),
      config_(ConfigOf(root_, !refusal_.empty())),
      drives_(config_.drives),
      // An empty path opens no database.
      database_(refusal_.empty() ? root_ + "/profile.db" : std::string()),
      profile_(database_),
      modules_(drives_, config_.libpath, root_),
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

void EndHostTrials() {
  if (Host* host = gReady.load(std::memory_order_acquire)) host->Modules().EndTrials();
}

void ResetHost() {
  std::lock_guard lock(gHostMutex);
  gReady.store(nullptr, std::memory_order_release);
  gHost.reset();
  ReloadSettings();
}

}  // namespace arvos
