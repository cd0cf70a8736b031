// Names the host window. Under X the title is written as the window manager reads it, UTF-8 for
// those that read _NET_WM_NAME and Latin-1 for the others, whatever the process's locale: SDL
// converts through the locale, which a program of the host leaves at "C", and mangles anything
// outside ASCII there.
#pragma once

#include <SDL.h>

#include <string>

namespace arvos::display::gui {

// `utf8` as the title of `window`.
void SetWindowTitle(SDL_Window* window, const std::string& utf8);

}  // namespace arvos::display::gui
