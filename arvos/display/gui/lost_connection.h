// The X library ends the process when its connection to the server breaks (its default handler
// calls exit). The window's module takes that over: the thread that met the broken connection
// tells the module and then never returns into the library.
#pragma once

namespace arvos::display::gui {

// Installs the handler where the X library is present, again on each call (SDL may set its own
// while it opens); `lost` is called on the thread that met the broken connection, which then
// waits for the process's end.
void CatchLostConnection(void (*lost)());

}  // namespace arvos::display::gui
