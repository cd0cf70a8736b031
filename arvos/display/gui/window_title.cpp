/*
 * Writes a window's title straight into its X properties, and leaves it to SDL where that cannot
 * be done. SetWindowTitle tries SetXTitle first, which takes the display and window from SDL and
 * the X functions from Calls. SetXTitle can return false only before its first X call, so the
 * fallback never follows a half-written title.
 */
#include "arvos/display/gui/window_title.h"

#include "arvos/display/gui/title.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace arvos::display::gui {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X library comes from SDL, which loads it at run time: the module does not link it.
struct XTitleCalls {
  Atom (*intern)(Display*, const char*, Bool) = nullptr;
  int (*change)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
  int (*flush)(Display*) = nullptr;
};

// Looked up once, at first use, and kept: the library is never closed, so the pointers stay valid,
// and a failed load leaves them null for good.
const XTitleCalls& Calls() {
  static const XTitleCalls calls = [] {
    XTitleCalls x;
    if (void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
      x.intern = reinterpret_cast<decltype(x.intern)>(::dlsym(library, "XInternAtom"));
      x.change = reinterpret_cast<decltype(x.change)>(::dlsym(library, "XChangeProperty"));
      x.flush = reinterpret_cast<decltype(x.flush)>(::dlsym(library, "XFlush"));
    }
    return x;
  }();
  return calls;
}

bool SetXTitle(SDL_Window* window, const std::string& utf8) {
  SDL_SysWMinfo info;
  // SDL fills the structure only for a version the caller has set in it.
  SDL_VERSION(&info.version);
  const XTitleCalls& x = Calls();
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !x.intern || !x.change || !x.flush)
    return false;
  Display* display = info.info.x11.display;
  Window xwindow = info.info.x11.window;
  Atom utf8String = x.intern(display, "UTF8_STRING", False);
  std::string latin1 = Latin1Of(utf8);
  auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
    x.change(display, xwindow, x.intern(display, name, False), utf8String, 8, PropModeReplace, bytes(utf8),
             static_cast<int>(utf8.size()));
  for (Atom atom : {XA_WM_NAME, XA_WM_ICON_NAME})
    x.change(display, xwindow, atom, XA_STRING, 8, PropModeReplace, bytes(latin1), static_cast<int>(latin1.size()));
  // Xlib buffers property changes, which bring no reply; without the flush the title could wait
  // until some later call sends them.
  x.flush(display);
  return true;
}

}  // namespace
#endif

void SetWindowTitle(SDL_Window* window, const std::string& utf8) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (SetXTitle(window, utf8)) return;
#endif
  SDL_SetWindowTitle(window, utf8.c_str());
}

}  // namespace arvos::display::gui
