// A window a module asks the host to show, checked and copied out of the module's memory, and
// the services of the class interface that show it, list a class's objects and tell the date.
// The core only checks and copies: a layer above that has a window system shows the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arvos/class_interface.h"

namespace arvos {

struct ModuleWindowItem {
  std::uint32_t kind = 0;  // ARVOS_ITEM_...
  std::uint32_t id = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string text;
};

struct ModuleWindow {
  std::uint32_t id = 0;
  std::string title;
  std::int16_t cx = 0, cy = 0;
  std::vector<ModuleWindowItem> items;
};

// The window a template describes, every text copied; nullopt, with the reason in `why`, for a
// template the host refuses (see showWindow in class_interface.h). Never reads a text past
// ARVOS_WINDOW_MAX_TEXT + 1 bytes.
std::optional<ModuleWindow> CopyModuleWindow(const ArvosWindowTemplate* window, std::string* why);

// What shows a module's window: answers at once, false when it cannot (the host is ending).
using ModuleWindowShower = bool (*)(ModuleWindow window);
// Set by the layer that shows windows; until then a module's window is refused.
void SetModuleWindowShower(ModuleWindowShower shower);

// The services themselves, as the services table hands them to modules.
int ServeShowWindow(const ArvosWindowTemplate* window);
std::uint32_t ServeToday();

}  // namespace arvos
