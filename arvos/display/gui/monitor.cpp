/*
 * Gathers the pixel size of a window's display and the highest plausible density reported for it.
 * Each density passes through one filter that can only raise the stored value, so the sources may
 * be asked in any order and one that fails changes nothing. Without the X11 driver, SDL's density
 * is the only one.
 */
#include "arvos/display/gui/monitor.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace arvos::display::gui {
namespace {

// A density beyond this is a monitor that reports a wrong size, not a density.
constexpr double kMostDpi = 1000;

// Zero means a source had no answer and is dropped here, so callers need not check: 96 followed by
// 0 and 192 leaves 192.
void Take(double dpi, Monitor* monitor) {
  if (dpi > 0 && dpi < kMostDpi && dpi > monitor->dpi) monitor->dpi = dpi;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The X library comes from SDL, which loads it at run time: the module does not link it.
using ResourceString = char* (*)(Display*);

// "Xft.dpi:\t192" among the server's resources.
double XftDpi(Display* display) {
  // RTLD_NOLOAD yields a handle only if the library is already in the process; it still counts as
  // a reference, which dlclose gives back.
  void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!library) return 0;
  auto resources = reinterpret_cast<ResourceString>(::dlsym(library, "XResourceManagerString"));
  const char* text = resources ? resources(display) : nullptr;
  double dpi = 0;
  // strtod skips the tab after the colon and stops at the line's end; a later matching line
  // replaces an earlier one.
  for (const char* line = text; line && *line;) {
    if (std::strncmp(line, "Xft.dpi:", 8) == 0) dpi = std::strtod(line + 8, nullptr);
    const char* next = std::strchr(line, '\n');
    line = next ? next + 1 : nullptr;
  }
  ::dlclose(library);
  return dpi;
}

void TakeX(SDL_Window* window, Monitor* monitor) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  int screen = DefaultScreen(display);
  // Millimetres to inches: 1920 pixels over 508 mm give 96. The test keeps a screen of unknown
  // size from dividing by zero.
  if (DisplayWidthMM(display, screen) > 0) Take(DisplayWidth(display, screen) * 25.4 / DisplayWidthMM(display, screen), monitor);
  Take(XftDpi(display), monitor);
}
#else
void TakeX(SDL_Window*, Monitor*) {}
#endif

}  // namespace

Monitor MonitorOf(SDL_Window* window) {
  Monitor monitor;
  int index = SDL_GetWindowDisplayIndex(window);
  // SDL answers a negative index on failure; the first display then stands in.
  if (index < 0) index = 0;
  SDL_Rect whole{0, 0, 0, 0}, usable{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(index, &whole) == 0) {
    monitor.width = whole.w;
    monitor.height = whole.h;
  }
  if (SDL_GetDisplayUsableBounds(index, &usable) == 0) {
    monitor.usableWidth = usable.w;
    monitor.usableHeight = usable.h;
  }
  float diagonal = 0, horizontal = 0, vertical = 0;
  if (SDL_GetDisplayDPI(index, &diagonal, &horizontal, &vertical) == 0) Take(diagonal, &monitor);
  TakeX(window, &monitor);
  return monitor;
}

}  // namespace arvos::display::gui
