#include "arvos/display/gui/lost_connection.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

namespace arvos::display::gui {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X library's types come from its header; its functions from the library that SDL loads at
// run time: the module does not link it.
using IoErrorHandler = int (*)(Display*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);

struct XLibrary {
  SetIoErrorHandler setIo = nullptr;
  SetErrorHandler set = nullptr;
  GetErrorText text = nullptr;
};

// Loaded here as SDL loads it (the same library, counted twice), so that the handlers can be in
// place before the first connection.
const XLibrary& Library() {
  static const XLibrary library = [] {
    XLibrary x;
    if (void* handle = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
      x.setIo = reinterpret_cast<SetIoErrorHandler>(::dlsym(handle, "XSetIOErrorHandler"));
      x.set = reinterpret_cast<SetErrorHandler>(::dlsym(handle, "XSetErrorHandler"));
      x.text = reinterpret_cast<GetErrorText>(::dlsym(handle, "XGetErrorText"));
    }
    return x;
  }();
  return library;
}

std::atomic<void (*)()> gLost{nullptr};
std::atomic<void (*)(const std::string&, unsigned long)> gRefused{nullptr};

// Returning would hand the process to the library's exit; the thread holds the library's lock
// of a dead connection, so it waits here until the host ends the process.
[[noreturn]] int OnIoError(Display*) {
  if (auto lost = gLost.load()) lost();
  for (;;) ::pause();
}

// The library goes on after a handler returns: the connection still works, and the module,
// told, serves nothing more. Called with the library's lock let go, so its own text of the
// error may be asked for; a request must not be made.
int OnError(Display* display, XErrorEvent* error) {
  char text[128] = "";
  if (Library().text) Library().text(display, error->error_code, text, sizeof text);
  bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (auto refused = gRefused.load())
    refused(*text ? std::string(text) : "error " + std::to_string(static_cast<int>(error->error_code)),
            missing ? error->resourceid : 0);
  return 0;
}
#endif

}  // namespace

void CatchLostConnection(XTrouble trouble) {
#if defined(SDL_VIDEO_DRIVER_X11)
  gLost = trouble.lost;
  gRefused = trouble.refused;
  const XLibrary& x = Library();
  if (x.setIo) x.setIo(OnIoError);
  if (x.set) x.set(OnError);
#else
  (void)trouble;
#endif
}

void WatchForDestruction() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

unsigned long XWindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
#else
  (void)window;
#endif
  return 0;
}

bool WindowDestroyed(const SDL_Event& event, unsigned long xwindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!xwindow || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == xwindow;
#else
  (void)event;
  (void)xwindow;
  return false;
#endif
}

}  // namespace arvos::display::gui
