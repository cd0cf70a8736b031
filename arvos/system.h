// System services: the version, threads with a requested stack, events and timed waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "arvos/codes.h"

namespace arvos {

using ThreadId = std::uint32_t;
using EventHandle = std::uint32_t;

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

// Every thread gets at least this much stack, whatever it asks for: SQLite and the dynamic
// loader run on it, and a sanitizer's build needs several times more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kMinThreadStack = 8u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::size_t kMinThreadStack = 8u << 20;
#else
inline constexpr std::size_t kMinThreadStack = 1u << 20;
#endif
#else
inline constexpr std::size_t kMinThreadStack = 1u << 20;
#endif

// The version reported to programs: ARVOS_VERSION, else arvos.conf.
void SystemQueryVersion(unsigned* major, unsigned* minor);

// The name traces give the calling thread: "main" for the process's first thread, the name
// given at start for threads of ThreadStart, "thread" for any other.
const std::string& CurrentThreadName();

// Starts a detached thread running entry(argument) with at least `stackSize` bytes of stack
// (never less than kMinThreadStack). Returns its id, 0 when it could not be started.
ThreadId ThreadStart(void (*entry)(void*), void* argument, std::size_t stackSize, std::string name);

// A requested wait in milliseconds under ARVOS_TIMESCALE.
std::chrono::milliseconds ScaledWait(std::uint32_t milliseconds);

// Events: created not posted; a wait returns 0 once posted, kTimeout after the (scaled) time.
EventHandle EventCreate();
ReturnCode EventPost(EventHandle event);
ReturnCode EventWait(EventHandle event, std::uint32_t milliseconds);

// The event wait of a thread that also has other work come to it under its own lock and
// condition: a post of the event notifies `wake` too, so one wait sees whichever comes first.
// Whenever `pending()` (asked under the lock) holds, `serve()` runs without the lock. Returns
// 0 once the event is posted, kTimeout after the (scaled) time.
ReturnCode EventWaitServing(EventHandle event, std::uint32_t milliseconds, std::mutex& mutex,
                            std::condition_variable& wake, const std::function<bool()>& pending,
                            const std::function<void()>& serve);

}  // namespace arvos
