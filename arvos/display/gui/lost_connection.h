// The X library ends the process when its connection to the server breaks, and when the server
// refuses a request (its default handlers call exit). The window's module takes both over: the
// thread that met the broken connection tells the module and then never returns into the
// library; a refused request (the host window destroyed by another program, say) is told and the
// library goes on. It also watches the X events that SDL passes on raw, for the one that says
// its window is gone.
#pragma once

#include <SDL.h>

#include <string>

namespace arvos::display::gui {

// What the module is told, on the thread that met it: a broken connection (the thread then waits
// for the process's end), or a refused request, with the X library's words for the error and the
// window it named when it was refused for naming a window that does not exist (else 0).
struct XTrouble {
  void (*lost)() = nullptr;
  void (*refused)(const std::string& error, unsigned long missingWindow) = nullptr;
};

// Installs the handlers where the X library is present, again on each call (SDL may set its own
// while it opens).
void CatchLostConnection(XTrouble trouble);

// Has SDL pass on the X events it takes, so that WindowDestroyed can see them. Once SDL is up.
void WatchForDestruction();
// The X window that shows `window`; 0 where it has none (another video driver).
unsigned long XWindowOf(SDL_Window* window);
// Whether `event` tells that the X window `xwindow` was destroyed: another program (a window
// manager's kill) can take it away, and SDL says nothing of it otherwise.
bool WindowDestroyed(const SDL_Event& event, unsigned long xwindow);

}  // namespace arvos::display::gui
