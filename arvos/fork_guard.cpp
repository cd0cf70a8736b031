#include "arvos/fork_guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <atomic>
#include <mutex>

namespace arvos {
namespace {

// A fixed table of atomics, each a descriptor + 1 (0 for none): the child of a fork may call only
// what is safe in a signal handler, so it reads the table without a lock. The host guards a
// handful of descriptors: the installation lock, the trial connection and the database's files,
// of every connection the process has open.
constexpr std::size_t kSlots = 128;
std::array<std::atomic<int>, kSlots> gGuarded{};

void InForkChild() {
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) return;
  for (auto& slot : gGuarded) {
    // Acquire: the descriptor was made, on whatever thread, before it was put in its slot.
    const int fd = slot.load(std::memory_order_acquire) - 1;
    // dup3 keeps the close-on-exec mark that the guarded descriptor had.
    if (fd >= 0 && fd != nothing) ::dup3(nothing, fd, O_CLOEXEC);
  }
  ::close(nothing);
}

void RegisterOnce() {
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &InForkChild); });
}

}  // namespace

void GuardDescriptor(int fd) {
  if (fd < 0) return;
  RegisterOnce();
  for (auto& slot : gGuarded) {
    int empty = 0;
    if (slot.compare_exchange_strong(empty, fd + 1)) return;
  }
  assert(!"more descriptors guarded than the table holds");
}

void UnguardDescriptor(int fd) {
  if (fd < 0) return;
  for (auto& slot : gGuarded) {
    int expected = fd + 1;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

}  // namespace arvos
