#include "boundary/system.h"

#include "arvos/install_lock.h"
#include "arvos/settings.h"
#include "arvos/system.h"
#include "arvos/window/queue.h"
#include "boundary/boundary.h"

ReturnCode SystemQueryVersion(std::uint32_t* major, std::uint32_t* minor) {
  return boundary::Perform<ReturnCode>("SystemQueryVersion", {}, [&] {
    if (!major || !minor) return arvos::code::kInvalidParameter;
    unsigned ma = 0, mi = 0;
    arvos::SystemQueryVersion(&ma, &mi);
    *major = ma;
    *minor = mi;
    return arvos::code::kOk;
  });
}

ThreadId ThreadStart(void (*entry)(void*), void* argument, std::uint32_t stackSize) {
  return boundary::Perform<ThreadId>("ThreadStart", {stackSize}, [&] {
    return entry ? arvos::ThreadStart(entry, argument, stackSize, "worker") : ThreadId{0};
  });
}

ReturnCode EventCreate(EventHandle* event) {
  return boundary::Perform<ReturnCode>("EventCreate", {}, [&] {
    if (!event) return arvos::code::kInvalidParameter;
    *event = arvos::EventCreate();
    return arvos::code::kOk;
  });
}

ReturnCode EventPost(EventHandle event) {
  return boundary::Perform<ReturnCode>("EventPost", {event}, [&] { return arvos::EventPost(event); });
}

ReturnCode EventWait(EventHandle event, std::uint32_t milliseconds) {
  // A thread with a message queue keeps serving sends while it waits, so that a window
  // thread in a pause never blocks another thread's send to it.
  return boundary::Perform<ReturnCode>("EventWait", {milliseconds}, [&] {
    return arvos::window::CurrentQueue() ? arvos::window::EventWaitServing(event, milliseconds)
                                         : arvos::EventWait(event, milliseconds);
  });
}

ReturnCode InstallLockAcquire() {
  // The root's settings alone: taking the lock opens no database, so an installer turned away
  // has changed nothing and never waited on another's write.
  return boundary::Perform<ReturnCode>("InstallLockAcquire", {},
                                   [] { return arvos::AcquireInstallLock(arvos::HostSettings().root); });
}
