/*
 * Passes a module's open descriptor one way over a socket and a four-byte outcome the other way.
 * The sender packs the descriptor into the control part of a one-byte message, and the receiver
 * takes it out of a Request of the same shape. The outcome travels as plain bytes, waited for
 * under a deadline.
 */
#include "arvos/trial_protocol.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace arvos {
namespace {

// One byte of data with room for one descriptor beside it.
struct Request {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};

  Request() {
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  // The message points at this object's own data and control members, so a copy would still point
  // into the original.
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
};

// Reads `size` bytes by `deadline`; false when the connection ends, fails or stays silent.
bool ReceiveAll(int fd, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    // Rounded up: with 0.3 ms left, poll gets 1 ms, not 0, and does not give up early. Worked out
    // anew each round, so interruptions and partial reads cannot stretch the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool SendModule(int connection, int module) {
  Request request;
  cmsghdr* header = CMSG_FIRSTHDR(&request.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &module, sizeof module);
  ssize_t n;
  // With the flag, a closed peer gives an error here instead of SIGPIPE, which by default ends the
  // process.
  do n = ::sendmsg(connection, &request.message, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

int ReceiveModule(int connection) {
  Request request;
  ssize_t n;
  // The flag makes the descriptor close on exec from the moment it arrives, with no gap in which a
  // program started by another thread could inherit it.
  do n = ::recvmsg(connection, &request.message, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return -1;
  const cmsghdr* header = CMSG_FIRSTHDR(&request.message);
  if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int)))
    return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  return fd;
}

bool SendOutcome(int connection, TrialOutcome outcome) {
  ssize_t n;
  do n = ::send(connection, &outcome, sizeof outcome, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof outcome);
}

std::optional<TrialOutcome> ReceiveOutcome(int connection, std::chrono::steady_clock::time_point deadline) {
  TrialOutcome outcome = kTrialFailed;
  if (!ReceiveAll(connection, reinterpret_cast<char*>(&outcome), sizeof outcome, deadline)) return std::nullopt;
  return outcome;
}

}  // namespace arvos
