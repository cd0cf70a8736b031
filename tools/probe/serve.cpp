// The trial program's serving mode: one process for all the trials of a host, forking one
// process a trial, so that a trial costs a fork and the module's own loading instead of a
// program start and the C++ run-time's loading each time.
#include "tools/probe/serve.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "arvos/trial_protocol.h"
#include "arvos/trial_wait.h"
#include "tools/probe/loader.h"

namespace {

// Waits until a request or the connection's end can be read, or the host has ended; false for
// the latter. The host is watched on its process descriptor: a process the host did not mean to
// start (a fork of its module's code) may hold the host's end of the connection open.
bool AwaitRequest(int hostEnd, pid_t host) {
  for (;;) {
    pollfd ready[2] = {{0, POLLIN, 0}, {hostEnd, POLLIN, 0}};
    const int polled = ::poll(ready, hostEnd >= 0 ? 2 : 1, hostEnd >= 0 ? -1 : 1000);
    if (polled < 0 && errno != EINTR) return false;
    if (hostEnd >= 0 ? (ready[1].revents != 0) : (::getppid() != host)) return false;
    if (polled > 0 && ready[0].revents != 0) return true;
  }
}

}  // namespace

int ServeTrials(pid_t host) {
  const int hostEnd = arvos::OpenProcessDescriptor(host);
  // A host that ended before it was watched, its number now another's perhaps, has nothing to try.
  if (::getppid() != host) return 0;
  // The host is a C++ program with the C++ run-time loaded; the trials see it loaded as well,
  // and do not load it again each.
  ::dlopen("libstdc++.so.6", RTLD_NOW | RTLD_GLOBAL);
  while (AwaitRequest(hostEnd, host)) {
    const int module = arvos::ReceiveModule(0);
    if (module < 0) break;
    const std::string path = "/proc/self/fd/" + std::to_string(module);
    const arvos::TrialOutcome outcome = TryInChild(path.c_str(), true);
    ::close(module);
    if (!arvos::SendOutcome(1, outcome)) break;
  }
  return 0;
}
