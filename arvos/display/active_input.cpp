/*
 * Turns input into messages posted to one window or, for Close, into a menu choice on the active
 * window. The calls that name no window look up the active one afresh each time and hand it to
 * those that do, which refuse a zero handle before posting.
 */
#include "arvos/display/active_input.h"

#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/queue.h"

namespace arvos::display {

window::WindowHandle ActiveWindow() {
  return window::Model::Get().Read([](const window::Windows& windows) { return windows.Active(); });
}

bool PostKeyTo(window::WindowHandle window, window::Key key, unsigned char character) {
  return window && window::Post(window, window::msg::kKey, key, character);
}

bool PostKey(window::Key key, unsigned char character) { return PostKeyTo(ActiveWindow(), key, character); }

bool PostClickTo(window::WindowHandle window, window::ClickPoint at, std::size_t character) {
  return window && window::Post(window, window::msg::kMouse, window::ClickParam(at), character);
}

bool PostClick(window::ClickPoint at, std::size_t character) { return PostClickTo(ActiveWindow(), at, character); }

void ChooseClose() {
  // Without an active window the choice is dropped silently.
  if (window::WindowHandle active = ActiveWindow()) window::MenuChoose(active, window::kCloseItemId);
}

}  // namespace arvos::display
