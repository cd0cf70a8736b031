// The monitor a host window opens on, as the scale chosen by itself needs it.
#pragma once

#include <SDL.h>

#include "arvos/display/gui/scaling.h"

namespace arvos::display::gui {

// The usable area of the window's display and the highest density any source reports: SDL's
// (from the monitor's size), the X server's for its screen, and the desktop's own choice
// (the Xft.dpi resource that a desktop scaled up sets).
Monitor MonitorOf(SDL_Window* window);

}  // namespace arvos::display::gui
