// The desktop as the displays show it. Not read from the shell yet: the desktop shows nothing.
#include "arvos/display/desktop.h"

#include <mutex>
#include <utility>

namespace arvos::display {
namespace {

std::mutex gWatcherMutex;
std::function<void()> gWatcher;

}  // namespace

DesktopView ReadDesktop() { return {}; }

std::uint64_t DesktopVersion() { return 0; }

void WatchDesktop(std::function<void()> changed) {
  std::lock_guard lock(gWatcherMutex);
  gWatcher = std::move(changed);
}

bool OpenDesktopObject(ObjectHandle) { return false; }

void CloseFolder(ObjectHandle) {}

}  // namespace arvos::display
