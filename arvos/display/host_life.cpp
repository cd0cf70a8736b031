/*
 * Wires the shell and module windows to the display at the start, and nests the endings:
 * EndHostProcess runs ShutDownHost, which runs FinishHost.
 */
#include "arvos/display/host_life.h"

#include <cstdio>
#include <cstdlib>

#include "arvos/display/desktop.h"
#include "arvos/display/display.h"
#include "arvos/display/module_windows.h"
#include "arvos/host.h"
#include "arvos/module_window.h"
#include "arvos/window/window_threads.h"

namespace arvos::display {

void StartHost() {
  ObserveShell();
  // A module's window is shown by whichever display comes.
  SetModuleWindowShower(&ShowModuleWindow);
}

void FinishHost() {
  EndHostTrials();
  CloseHostDatabase();
  // Needed before `std::_Exit`, which need not flush C streams; it also covers what `last`
  // printed.
  std::fflush(nullptr);
}

void ShutDownHost(void (*last)()) {
  window::EndWindowThreads();
  StopDisplay();
  if (last) last();
  FinishHost();
}

void EndHostProcess(int code, void (*last)(), int (*status)(int code)) {
  ShutDownHost(last);
  // `status` runs after that flush, so it must flush its own output.
  std::_Exit(status ? status(code) : code);
}

}  // namespace arvos::display
