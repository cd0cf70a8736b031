// Calls into a module's code once it is loaded: a class's hooks and its class query. Such code
// runs in the host's own process, where its trial no longer guards it, so every call goes
// through one wrapper that knows which class and hook runs on each thread: a crash in it is
// said with their names (and the program can still leave its report), a call that does not
// return in time is said where the person sees it, and a module ending the process is told
// apart from the person ending it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace arvos {

// The hook name of a module's picture query, whose code is the module's rather than a class's.
inline constexpr const char* kIconQuery = "ArvosQueryIcon";

// The call into module code running on a thread, while it runs.
struct ModuleCall {
  std::string className;
  const char* hook = nullptr;  // "created", "setup", "destroyed", "opened", "ArvosQueryClass", "ArvosQueryIcon"
  std::string shown;           // the class's name as a message shows it, control bytes escaped
};

// Runs `call`, module code of `className`'s `hook`, on this thread, watched. Nested calls (a
// hook that creates an object of another class) are each watched; the innermost is the one
// named.
// For kIconQuery, `className` is the module's name.
void CallModule(const std::string& className, const char* hook, const std::function<void()>& call);

// The innermost module call running on this thread; null outside module code, and in a process
// that module code forked (its copy of the thread is not the host's).
const ModuleCall* CurrentModuleCall();

// What the composition root does about module code. Each runs on the thread it names and may
// be null.
struct ModuleCallObservers {
  // A call still running after the limit: `text` says which, once a call, on the watch's thread.
  void (*slow)(const std::string& text) = nullptr;
  // The thread in `call` took the fatal signal `signalName` (SIGSEGV, ...). Runs inside the
  // signal handler, on the crashing thread, after the note on stderr, before the signal's own
  // handling goes on: only what may still work in a dying process belongs there.
  void (*crashed)(const ModuleCall& call, const char* signalName) = nullptr;
};

// Hands the observers over and takes the fatal signals (the handlers that were there before are
// called after ours). `limit` is how long a call may run before it is said (ARVOS_HOOK_LIMIT).
void WatchModuleCalls(const ModuleCallObservers& observers, std::chrono::milliseconds limit);

// A module's call of the process's end (`exit`) said as that: the class and the hook that
// ended it, on stderr. False outside module code, and in a process that module code forked.
bool SayModuleEnded(int status);

}  // namespace arvos
