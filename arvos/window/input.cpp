// The default dialog processing: focus order by tab stops and groups, mnemonics, the default
// button, Escape, and the keys and clicks that each control's kind takes (control_kinds.h). Raw
// input arrives here on the thread that owns the dialog, so every display drives the same code.
#include <atomic>
#include <cctype>
#include <optional>

#include "arvos/ascii.h"
#include "arvos/window/click.h"
#include "arvos/window/control_kinds.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/person_input.h"
#include "arvos/window/queue.h"

namespace arvos::window {
namespace {

std::atomic<InputListener> gListener{nullptr};

bool CanTakeFocus(const Window* w) { return w && TakesFocus(*w); }

bool IsTabStop(const Window* w) { return w && TabStop(*w); }

bool Commands(const Window* w) { return w && BehaviourOf(w->kind).commands; }

std::vector<Window*> Controls(Windows& model, Window* frame) {
  std::vector<Window*> controls;
  for (WindowHandle h : frame->children)
    if (Window* w = model.Find(h); w && BehaviourOf(w->kind).control) controls.push_back(w);
  return controls;
}

std::size_t IndexOf(const std::vector<Window*>& controls, WindowHandle handle) {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i]->handle == handle) return i;
  return controls.size();
}

// The next control, forwards or backwards with wrapping, that `accept` takes. From no
// control, forwards starts before the first and backwards after the last.
template <typename Accept>
Window* Step(const std::vector<Window*>& controls, std::size_t from, int direction, Accept accept) {
  auto n = static_cast<std::ptrdiff_t>(controls.size());
  if (n == 0) return nullptr;
  std::ptrdiff_t i = from < controls.size() ? static_cast<std::ptrdiff_t>(from) : (direction > 0 ? -1 : n);
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    i = ((i + direction) % n + n) % n;
    if (accept(controls[static_cast<std::size_t>(i)])) return controls[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

// The first and one-past-last index of the group holding control `index`.
std::pair<std::size_t, std::size_t> GroupOf(const std::vector<Window*>& controls, std::size_t index) {
  std::size_t begin = index;
  while (begin > 0 && !(controls[begin]->style & kStyleGroup)) --begin;
  std::size_t end = index + 1;
  while (end < controls.size() && !(controls[end]->style & kStyleGroup)) ++end;
  return {begin, end};
}

// A press of a control, as Space, its mnemonic or a click gives it.
InputAction Press(Window* frame, Window* w) {
  if (!w || !w->Enabled() || !w->Visible()) return {};
  auto press = BehaviourOf(w->kind).press;
  return press ? press(*frame, *w) : InputAction{};
}

// Escape is the Cancel button's key: while a control 2 exists and is disabled, Escape is
// ignored as a click on it would be, so work that locked Cancel cannot be cut short.
InputAction Escape(const std::vector<Window*>& controls) {
  for (Window* w : controls)
    if (w->id == 2 && !w->Enabled()) return {};
  return {2, true, InputEffect::Of(InputEffect::Kind::kEscape)};
}

Window* DefaultButton(const std::vector<Window*>& controls) {
  for (Window* w : controls)
    if (Commands(w) && (w->style & kButtonDefault)) return w;
  return nullptr;
}

// The control whose text marks `c` with "~", compared without regard to case, among those
// whose text can hold a mnemonic.
Window* MnemonicTarget(const std::vector<Window*>& controls, char c) {
  for (Window* w : controls) {
    if (BehaviourOf(w->kind).mnemonic == Mnemonic::kNone) continue;
    auto tilde = w->text.find('~');
    if (tilde != std::string::npos && tilde + 1 < w->text.size() && UpperAscii(w->text[tilde + 1]) == UpperAscii(c))
      return w;
  }
  return nullptr;
}

// A control edits itself with the key while it has the focus, when its kind takes keys; a key
// it refuses is counted for the displays, which show it.
std::optional<InputAction> EditKey(Windows& model, Window* focus, std::uint32_t key, char c) {
  auto edit = focus && focus->Enabled() ? BehaviourOf(focus->kind).editKey : nullptr;
  if (!edit) return std::nullopt;
  std::string before = focus->text;
  bool refused = false;
  if (!edit(*focus, static_cast<Key>(key), c, &refused)) return std::nullopt;
  if (refused) model.Refuse(focus->handle);
  if (focus->text == before) return InputAction{};
  return InputAction{0, false, InputEffect::Of(InputEffect::Kind::kEdited, 0, focus->id, focus->text)};
}

InputAction HandleKey(Windows& model, Window* frame, std::uint32_t key, char c) {
  auto controls = Controls(model, frame);
  Window* focus = model.Find(frame->focus);
  std::size_t at = IndexOf(controls, frame->focus);
  if (auto edited = EditKey(model, focus, key, c)) return *edited;
  auto moveTo = [&](Window* w) {
    // A control the focus stays on keeps its caret.
    if (w && w != focus)
      if (auto focused = BehaviourOf(w->kind).focused) focused(*w, FocusWay::kByKeys);
    if (w) frame->focus = w->handle;
    return InputAction{};
  };
  switch (key) {
    case kKeyTab:
      return moveTo(Step(controls, at, +1, IsTabStop));
    case kKeyBackTab:
      return moveTo(Step(controls, at, -1, IsTabStop));
    case kKeyUp:
    case kKeyLeft:
    case kKeyDown:
    case kKeyRight: {
      if (at >= controls.size()) return {};
      auto [begin, end] = GroupOf(controls, at);
      std::vector<Window*> group(controls.begin() + static_cast<long>(begin), controls.begin() + static_cast<long>(end));
      int direction = (key == kKeyDown || key == kKeyRight) ? +1 : -1;
      return moveTo(Step(group, at - begin, direction, CanTakeFocus));
    }
    case kKeyEnter: {
      Window* target = Commands(focus) ? focus : DefaultButton(controls);
      return target && target->Enabled() ? Pressed(target->id) : InputAction{};
    }
    case kKeySpace: return Press(frame, focus);
    case kKeyEscape: return Escape(controls);
    case kKeyChar:
    case kKeyAltChar: {
      Window* target = MnemonicTarget(controls, c);
      if (!target) return {};
      if (BehaviourOf(target->kind).mnemonic == Mnemonic::kFocusNext)
        return moveTo(Step(controls, IndexOf(controls, target->handle), +1, CanTakeFocus));
      return Press(frame, target);
    }
    default: return {};
  }
}

bool Inside(const Window* w, int x, int y) { return x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy; }

// A click on the control at (x, y); `at` is what the display found under it (1 + a character
// of its text, or 0).
InputAction HandleClick(Windows& model, Window* frame, int x, int y, std::size_t at) {
  for (Window* w : Controls(model, frame)) {
    if (!Inside(w, x, y) || !w->Visible()) continue;
    auto click = BehaviourOf(w->kind).click;
    if (click && w->Enabled()) return click(*frame, *w, at);
    return Press(frame, w);
  }
  return {};
}

template <typename Handle>
Result Act(WindowHandle dialog, Handle handle) {
  std::optional<InputAction> action = Model::Get().Change([&](Windows& windows) -> std::optional<InputAction> {
    Window* frame = windows.Find(dialog);
    if (!frame || !frame->Enabled()) return std::nullopt;
    InputAction done = handle(windows, frame);
    // A message box tells its answer itself, whichever way it was given.
    if (frame->isMessageBox) done.effect.reset();
    return done;
  });
  if (!action) return 0;
  Notify(&ModelObserver::Changed);
  if (action->effect) {
    action->effect->dialog = dialog;
    TellInput(*action->effect);
  }
  if (action->post) Post(dialog, msg::kCommand, action->command, 0);
  return 0;
}

}  // namespace

void SetInputListener(InputListener listener) { gListener.store(listener); }

void TellInput(const InputEffect& effect) {
  if (InputListener listener = gListener.load()) listener(effect);
}

Result DefaultDialogProc(WindowHandle dialog, std::uint32_t message, Param p1, Param p2) {
  switch (message) {
    case msg::kCommand: DialogDismiss(dialog, p1 & 0xFFFF); return 0;
    case msg::kClose:
    case msg::kQuit: DialogDismiss(dialog, 2); return 0;
    case msg::kKey:
      return Act(dialog, [&](Windows& m, Window* f) {
        return HandleKey(m, f, static_cast<std::uint32_t>(p1), static_cast<char>(p2));
      });
    case msg::kMouse:
      return Act(dialog, [&](Windows& m, Window* f) {
        ClickPoint point = ClickPointOf(p1);
        return HandleClick(m, f, point.x, point.y, static_cast<std::size_t>(p2));
      });
    default: return 0;
  }
}

}  // namespace arvos::window
