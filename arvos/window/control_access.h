// A window's state read or changed under the model's lock, by handle: the setters' one way in.
#pragma once

#include <optional>
#include <utility>

#include "arvos/window/model.h"

namespace arvos::window {

// Runs `change` on the window under the lock and tells the display when it answers true; false
// for no such window.
template <typename Change>
bool Modify(WindowHandle handle, Change change) {
  bool changed = Model::Get().Change([&](Windows& windows) {
    Window* w = windows.Find(handle);
    return w && change(windows, *w);
  });
  if (changed) Notify(&ModelObserver::Changed);
  return changed;
}

// What `read` answers of the window under the lock; empty for no such window.
template <typename Read>
auto Inspect(WindowHandle handle, Read read) -> std::optional<decltype(read(std::declval<const Window&>()))> {
  return Model::Get().Read([&](const Windows& windows) -> std::optional<decltype(read(std::declval<const Window&>()))> {
    const Window* w = windows.Find(handle);
    if (!w) return std::nullopt;
    return read(*w);
  });
}

}  // namespace arvos::window
