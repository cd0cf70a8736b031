// A module's window, shown by the host's window system on a window thread of its own, so that
// the hook that asked for it returns at once and no display's thread waits for a person.
#pragma once

#include <vector>

#include "arvos/module_window.h"
#include "arvos/window/templates.h"

namespace arvos::display {

// The window as a dialog of the window system's own, its texts copied: text items as static
// texts that break lines, the first close button the default one; a frame with a title bar and
// a system menu.
struct ModuleDialog {
  window::DialogTemplate dialog{};
  std::vector<window::ControlTemplate> controls;
};

// Shows the window modally on a window thread, starting the process's display first when it has
// none, and answers at once: false when the host is ending and starts no thread. The dialog
// closes by its button, Escape, its close box or system menu, and at the host's end.
bool ShowModuleWindow(ModuleWindow window);

// The dialog the window is shown as; points into `window`, which must outlive it.
ModuleDialog ModuleDialogOf(const ModuleWindow& window);

}  // namespace arvos::display
