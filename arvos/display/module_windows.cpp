/*
 * Turns a module's window into a dialog and runs it modally on a window thread. ShowModuleWindow
 * moves the window into the thread's function, where Run builds the template, loads the dialog,
 * centres it before processing it, and destroys it afterwards. The template points into both the
 * window and the control list, so Run holds them until the dialog is gone.
 */
#include "arvos/display/module_windows.h"

#include <utility>

#include "arvos/display/display.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/queue.h"
#include "arvos/window/window_threads.h"

namespace arvos::display {
namespace {

constexpr std::uint16_t kCodePage = 437;

window::ControlTemplate ControlOf(const ModuleWindowItem& item, bool firstButton) {
  using namespace window;
  bool button = item.kind == ARVOS_ITEM_CLOSE_BUTTON;
  std::uint32_t style = button ? kButtonPush | kStyleVisible | kStyleTabStop | (firstButton ? kButtonDefault : 0)
                               : kStaticText | kTextWordBreak | kStyleVisible;
  return {button ? ControlClass::kButton : ControlClass::kStatic, item.id, item.text.c_str(), style, item.x, item.y,
          item.cx, item.cy};
}

// Centred on the screen, as a box without an owner is.
void Centre(window::WindowHandle dialog) {
  window::Model::Get().Change([dialog](window::Windows& windows) {
    window::Window* w = windows.Find(dialog);
    if (!w) return;
    // A 400 wide dialog on a 640 wide screen gets x = 120; a wider one than the screen gets a
    // negative x.
    w->x = (static_cast<int>(windows.ScreenWidth()) - w->cx) / 2;
    w->y = (static_cast<int>(windows.ScreenHeight()) - w->cy) / 2;
  });
}

void Run(const ModuleWindow& window) {
  // Started here rather than by the caller, which may be a display's own thread.
  StartDisplay();
  ModuleDialog shown = ModuleDialogOf(window);
  window::WindowHandle dialog =
      window::DialogLoad(window::kDesktopWindow, 0, window::DefaultDialogProc, shown.dialog, nullptr);
  if (!dialog) return;
  Centre(dialog);
  window::DialogProcess(dialog);
  window::WindowDestroy(dialog);
}

}  // namespace

ModuleDialog ModuleDialogOf(const ModuleWindow& window) {
  using namespace window;
  ModuleDialog shown;
  std::uint32_t focus = 0;
  for (const ModuleWindowItem& item : window.items) {
    // Focus stays 0 until a close button sets it, so of buttons 5 and 6 only 5 becomes the
    // default.
    bool firstButton = item.kind == ARVOS_ITEM_CLOSE_BUTTON && !focus;
    if (firstButton) focus = item.id;
    shown.controls.push_back(ControlOf(item, firstButton));
  }
  // Filled after the loop, since a growing vector may move its controls and leave an earlier
  // pointer dangling.
  shown.dialog = {window.id,       window.title.c_str(), kFrameDialogBorder | kFrameTitleBar | kFrameSystemMenu,
                  kStyleSaveBits,  kCodePage,            focus,
                  0,               0,                    window.cx,
                  window.cy,       shown.controls.data(), shown.controls.size()};
  // A move keeps the vector's buffer and so the dialog's pointer; a copy would still point into
  // the original.
  return shown;
}

bool ShowModuleWindow(ModuleWindow window) {
  return window::RunWindowThread([window = std::move(window)] { Run(window); });
}

}  // namespace arvos::display
