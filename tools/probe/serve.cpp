// The trial program's serving mode: one process for all the trials of a host, forking one
// process a trial, so that a trial costs a fork and the module's own loading instead of a
// program start and the C++ run-time's loading each time.
#include "tools/probe/serve.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "arvos/module_probe.h"
#include "tools/probe/trial.h"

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

// Reads one request, the module's descriptor with a byte of data; -1 at the connection's end or
// for a request without a descriptor.
int ReadRequest() {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do n = ::recvmsg(0, &message, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return -1;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int)))
    return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  return fd;
}

}  // namespace

int ServeTrials(pid_t host) {
  const int hostEnd = static_cast<int>(::syscall(SYS_pidfd_open, host, 0));
  // A host that ended before it was watched, its number now another's perhaps, has nothing to try.
  if (::getppid() != host) return 0;
  // The host is a C++ program with the C++ run-time loaded; the trials see it loaded as well,
  // and do not load it again each.
  ::dlopen("libstdc++.so.6", RTLD_NOW | RTLD_GLOBAL);
  while (AwaitRequest(hostEnd, host)) {
    const int module = ReadRequest();
    if (module < 0) break;
    const std::string path = "/proc/self/fd/" + std::to_string(module);
    const arvos::TrialOutcome outcome = TryInChild(path.c_str(), true);
    ::close(module);
    if (::write(1, &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome)) break;
  }
  return 0;
}
