// The person's input on its way to the window system: every display posts its keys, clicks and
// the system menu's Close through these, as raw messages for the window's own thread, so a
// blocked thread keeps its type-ahead and every display drives the same dialog logic.
#pragma once

#include <cstddef>

#include "arvos/window/click.h"
#include "arvos/window/messages.h"

namespace arvos::display {

// The window that takes the person's input now; 0 for none.
window::WindowHandle ActiveWindow();

// A key for `window`, with the character of kKeyChar and kKeyAltChar; false when the window is gone.
bool PostKeyTo(window::WindowHandle window, window::Key key, unsigned char character = 0);
// The same for the active window; false without one.
bool PostKey(window::Key key, unsigned char character = 0);

// A click at `at` in `window`'s client area; `character` is 1 + the character clicked in a
// text the control edits, else 0. False when the window is gone.
bool PostClickTo(window::WindowHandle window, window::ClickPoint at, std::size_t character = 0);
// The same for the active window; false without one.
bool PostClick(window::ClickPoint at, std::size_t character = 0);

// Chooses Close in the active window's system menu, which is ignored while the item is disabled.
void ChooseClose();

}  // namespace arvos::display
