// Dialogs: frames and their controls built from templates, modal loops and dismissal, and
// the default processing that gives every dialog its keyboard and mouse behaviour.
#pragma once

#include <optional>
#include <string>

#include "arvos/window/messages.h"
#include "arvos/window/templates.h"

namespace arvos::window {

// Builds a dialog from a template on the calling thread (which must have a queue) and sends
// it the creation message with `creationData`. Returns 0 when there is no template or queue,
// or when the procedure destroyed the window while it was being created.
WindowHandle DialogLoad(WindowHandle parent, WindowHandle owner, Procedure procedure, const DialogTemplate& dialog,
                        const void* creationData);
// Runs the dialog's modal loop: shows it, disables its owner, serves the calling thread's
// queue until the dialog is dismissed or destroyed. Returns the dismissal's result (0 for a
// window that is gone); a dialog dismissed before its loop (during creation) returns at once.
Result DialogProcess(WindowHandle dialog);
bool DialogDismiss(WindowHandle dialog, Result result);
bool WindowDestroy(WindowHandle window);
// A person pressed on a frame, or on the desktop (0): its side takes the keys (Windows::Activate).
void WindowActivate(WindowHandle frame);

// What a dialog procedure hands on for every message it does not handle itself.
Result DefaultDialogProc(WindowHandle dialog, std::uint32_t message, Param p1, Param p2);

// Control state, from any thread.
bool SetText(WindowHandle window, const std::string& text);
std::optional<std::string> QueryText(WindowHandle window);
WindowHandle ControlWindow(WindowHandle frame, std::uint32_t id);
bool Enable(WindowHandle window, bool enable);
bool SetCheck(WindowHandle window, bool checked);
std::optional<bool> QueryCheck(WindowHandle window);
bool SetFocus(WindowHandle window);
std::optional<std::uint32_t> QueryStyle(WindowHandle window);
bool SetStyle(WindowHandle window, std::uint32_t style);
bool SetBitmap(WindowHandle window, std::uint32_t bitmap);
// Position and size in pixels, from the lower left corner of the screen.
bool QueryRect(WindowHandle window, int* x, int* y, int* cx, int* cy);
// Moves a window, and raises it to the top and shows it when asked, in one step.
bool Place(WindowHandle window, int x, int y, bool raise, bool show);

// The system menu: item attributes, looked up in submenus when asked.
bool MenuSetItemAttributes(WindowHandle menu, std::uint32_t item, bool includeSubmenus, std::uint32_t mask,
                           std::uint32_t value);
std::optional<std::uint32_t> MenuQueryItemAttributes(WindowHandle menu, std::uint32_t item, bool includeSubmenus);
// Chooses a menu item as a person would: Close issues the close request only while enabled.
bool MenuChoose(WindowHandle frame, std::uint32_t item);

}  // namespace arvos::window
