// The pictures of the shell's objects, read from the icon resources of their modules.
#pragma once

#include <string_view>

#include "arvos/display/desktop.h"
#include "arvos/shell.h"

namespace arvos::display {

// The picture of an object: the icon its ICONRESOURCE=<number> <module> names, else (none named,
// or none to be had) icon
// kClassIconNumber of its class's module (`classModule`, empty for a built-in class), else an
// empty picture. A module is asked once a process for each of its icons; one that cannot be
// loaded (its trial failed), has no ArvosQueryIcon or lacks the icon gives an empty picture.
IconPicture ObjectIcon(const ShellObject& object, std::string_view classModule);

}  // namespace arvos::display
