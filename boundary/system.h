// System version, threads, events and timed waits.
#pragma once

#include "boundary/types.h"

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

ReturnCode SystemQueryVersion(std::uint32_t* major, std::uint32_t* minor);

// Starts a thread running entry(argument) with at least `stackSize` bytes of stack.
ThreadId ThreadStart(void (*entry)(void*), void* argument, std::uint32_t stackSize);

// An unnamed event, private to the process, created not posted.
ReturnCode EventCreate(EventHandle* event);
ReturnCode EventPost(EventHandle event);
// Waits until the event is posted or the time (under the host's time scale) has passed; on a
// thread with a message queue, serving sends to it meanwhile.
ReturnCode EventWait(EventHandle event, std::uint32_t milliseconds);

// Takes the host's installation lock for the rest of the process: 0 when it holds it (also when
// it did already), 32 while another process holds it, another code when it cannot be taken. The
// system lets it go when the process ends, however it ends.
ReturnCode InstallLockAcquire();
