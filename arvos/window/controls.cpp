// Control and window state, changed directly under the model lock from any thread; what only
// one kind keeps is set in its kind's file (kind_*.cpp).
#include <algorithm>
#include <array>
#include <optional>

#include "arvos/window/control_access.h"
#include "arvos/window/control_kinds.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/person_input.h"
#include "arvos/window/queue.h"

namespace arvos::window {
namespace {

// An item of a menu (const or not), or null.
template <typename Items>
auto FindItem(Items& items, std::uint32_t id, bool includeSubmenus) -> decltype(items.data()) {
  // The search goes depth first: an item is compared before its own submenu is entered, so of two
  // items with the same id the first one met wins. The pointer leads into the menu's own items, so
  // use it only while the model lock is held.
  for (auto& item : items) {
    if (item.id == id) return &item;
    if (includeSubmenus)
      if (auto found = FindItem(item.submenu, id, true)) return found;
  }
  return nullptr;
}

}  // namespace

bool SetText(WindowHandle window, const std::string& text) {
  bool changed = Modify(window, [&](Windows&, Window& w) {
    w.text = text;
    // The kind's hook runs in the same change as the new text, so no reader sees the two out of
    // step. An entry field with a limit of 8 that is given 10 characters keeps the first 8, and a
    // caret at 9 moves back to 8.
    if (auto textSet = BehaviourOf(w.kind).textSet) textSet(w);
    return true;
  });
  if (changed) Notify(&ModelObserver::TextChanged, window);
  return changed;
}

std::optional<std::string> QueryText(WindowHandle window) {
  return Inspect(window, [](const Window& w) { return w.text; });
}

WindowHandle ControlWindow(WindowHandle frame, std::uint32_t id) {
  return Model::Get().Read([&](const Windows& windows) {
    const Window* control = windows.Control(frame, id);
    return control ? control->handle : WindowHandle{0};
  });
}

bool Enable(WindowHandle window, bool enable) {
  return Modify(window, [&](Windows&, Window& w) {
    // Only the style bit changes. The count that modal dialogs keep in disabledBy is separate and
    // stays as it is.
    w.style = enable ? (w.style & ~kStyleDisabled) : (w.style | kStyleDisabled);
    return true;
  });
}

bool SetFocus(WindowHandle window) {
  return Modify(window, [&](Windows& windows, Window& w) {
    Window* frame = windows.FrameOf(&w);
    if (!frame) return false;
    // Focus on the frame itself is stored as 0, meaning that none of its controls has it.
    frame->focus = &w == frame ? 0 : w.handle;
    // Told that a program did this, an entry field puts its caret after the text and selects
    // nothing; focus by the keys would select it all.
    if (auto focused = BehaviourOf(w.kind).focused) focused(w, FocusWay::kByProgram);
    return true;
  });
}

std::optional<std::uint32_t> QueryStyle(WindowHandle window) {
  return Inspect(window, [](const Window& w) { return w.style; });
}

bool SetStyle(WindowHandle window, std::uint32_t style) {
  return Modify(window, [&](Windows&, Window& w) {
    // Replaces the whole word, the visible and disabled bits included, so a caller who means to
    // change one bit must pass the others along.
    w.style = style;
    return true;
  });
}

bool QueryRect(WindowHandle window, int* x, int* y, int* cx, int* cy) {
  // All four numbers are copied under one lock, so they belong to the same placement. The outputs
  // stay untouched when the window is not found.
  auto rect = Inspect(window, [](const Window& w) { return std::array<int, 4>{w.x, w.y, w.cx, w.cy}; });
  if (!rect) return false;
  *x = (*rect)[0];
  *y = (*rect)[1];
  *cx = (*rect)[2];
  *cy = (*rect)[3];
  return true;
}

bool Place(WindowHandle window, int x, int y, bool raise, bool show) {
  return Modify(window, [&](Windows& windows, Window& w) {
    w.x = x;
    w.y = y;
    // Controls are moved but never raised.
    if (raise && w.kind == WindowKind::kFrame) windows.Raise(w);
    // A false `show` leaves the visibility alone; it does not hide the window.
    if (show) w.style |= kStyleVisible;
    return true;
  });
}

bool MenuSetItemAttributes(WindowHandle menu, std::uint32_t item, bool includeSubmenus, std::uint32_t mask,
                           std::uint32_t value) {
  return Modify(menu, [&](Windows&, Window& w) {
    MenuItem* found = w.kind == WindowKind::kMenu ? FindItem(w.items, item, includeSubmenus) : nullptr;
    if (!found) return false;
    // Only bits in `mask` change: attributes 5 with mask 3 and value 2 become 4 | 2 = 6.
    found->attributes = (found->attributes & ~mask) | (value & mask);
    return true;
  });
}

std::optional<std::uint32_t> MenuQueryItemAttributes(WindowHandle menu, std::uint32_t item, bool includeSubmenus) {
  return Model::Get().Read([&](const Windows& windows) -> std::optional<std::uint32_t> {
    const Window* w = windows.Find(menu);
    const MenuItem* found = w && w->kind == WindowKind::kMenu ? FindItem(w->items, item, includeSubmenus) : nullptr;
    if (!found) return std::nullopt;
    return found->attributes;
  });
}

bool MenuChoose(WindowHandle frame, std::uint32_t item) {
  WindowHandle menu = ControlWindow(frame, kSystemMenuId);
  // Submenus must be searched, because Close sits one level below the "System" item.
  auto attributes = MenuQueryItemAttributes(menu, item, true);
  if (!attributes || (*attributes & kItemDisabled)) return false;
  if (item != kCloseItemId) return false;
  bool isBox = Model::Get().Read([&](const Windows& windows) {
    const Window* w = windows.Find(frame);
    return w && w->isMessageBox;
  });
  // A box tells the answer the close request gives it.
  if (!isBox) TellInput(InputEffect::Of(InputEffect::Kind::kClosed, frame));
  // Posted rather than acted on here, so the dialog's procedure decides; the default processing
  // dismisses the dialog with result 2.
  return Post(frame, msg::kClose, 0, 0);
  return false;
}

}  // namespace arvos::window
