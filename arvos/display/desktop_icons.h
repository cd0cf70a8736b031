// The pictures of the shell's objects, read from the icon resources of their modules.
#pragma once

#include <string_view>

#include "arvos/display/desktop.h"
#include "arvos/shell.h"

namespace arvos::display {

// Whether a read of pictures waits for the modules it loads, or takes the pictures there are and
// has the missing modules loaded on the host's threads, which tell the desktop's watcher when
// one arrives: a display's thread must not wait out a module's trial.
enum class PictureWait { kWait, kLater };

// The picture of an object: the icon its ICONRESOURCE=<number> <module> names, else (none named,
// or none to be had) icon
// kClassIconNumber of its class's module (`classModule`, empty for a built-in class), else an
// empty picture. A module is asked once a process for each of its icons; one that cannot be
// loaded (its trial failed), has no ArvosQueryIcon or lacks the icon gives an empty picture.
IconPicture ObjectIcon(const ShellObject& object, std::string_view classModule, PictureWait wait);

// A module loaded for pictures on the host's threads: the desktop's version moves and its
// watcher is told (desktop.cpp).
void PicturesArrived();

}  // namespace arvos::display
