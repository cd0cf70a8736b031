#include "arvos/display/gui/lost_connection.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

namespace arvos::display::gui {
namespace {

// The X library's own types, kept opaque: the module does not link it, SDL loads it at run time.
struct XDisplay;
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

std::atomic<void (*)()> gLost{nullptr};

// Returning would hand the process to the library's exit; the thread holds the library's lock
// of a dead connection, so it waits here until the host ends the process.
[[noreturn]] int OnIoError(XDisplay*) {
  if (auto lost = gLost.load()) lost();
  for (;;) ::pause();
}

}  // namespace

void CatchLostConnection(void (*lost)()) {
  gLost = lost;
  // Loaded here as SDL loads it (the same library, counted twice), so that the handler can be in
  // place before the first connection.
  static const SetIoErrorHandler set = []() -> SetIoErrorHandler {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<SetIoErrorHandler>(::dlsym(library, "XSetIOErrorHandler")) : nullptr;
  }();
  if (set) set(OnIoError);
}

}  // namespace arvos::display::gui
