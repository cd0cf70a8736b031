#include "arvos/display/gui/window_title.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace arvos::display::gui {

std::string Latin1Of(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : -1;
    bool whole = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
    char32_t c = whole ? (extra == 0 ? byte : byte & (0x3F >> extra)) : 0;
    for (int k = 1; whole && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    if (!whole) {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (c < 0x100) out += static_cast<char>(c);
    else if (c >= 0x2010 && c <= 0x2015) out += '-';
    else out += '?';
  }
  return out;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X library comes from SDL, which loads it at run time: the module does not link it.
struct XTitleCalls {
  Atom (*intern)(Display*, const char*, Bool) = nullptr;
  int (*change)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
  int (*flush)(Display*) = nullptr;
};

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
