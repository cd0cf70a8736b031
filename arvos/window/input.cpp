// The default dialog processing: focus order by tab stops and groups, mnemonics, the default
// button, Escape, entry-field editing and mouse clicks. Raw input arrives here on the thread
// that owns the dialog, so every display drives the same code.
#include <atomic>
#include <cctype>
#include <optional>

#include "arvos/ascii.h"
#include "arvos/window/click.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/person_input.h"
#include "arvos/window/queue.h"

namespace arvos::window {
namespace {

std::atomic<InputListener> gListener{nullptr};

// What a key or click leads to, decided under the lock and carried out after it.
struct Action {
  std::uint32_t command = 0;  // post this command to the dialog
  bool post = false;
  std::optional<InputEffect> effect;  // what a recorder is told
};

Action Pressed(std::uint32_t command) {
  return {command, true, InputEffect::Of(InputEffect::Kind::kPressed, 0, command)};
}

bool IsButton(const Window* w, std::uint32_t kind) {
  return w && w->kind == WindowKind::kButton && (w->style & kButtonKindMask) == kind;
}

bool CanTakeFocus(const Window* w) { return w && w->TakesFocus(); }

bool IsTabStop(const Window* w) { return w && w->TabStop(); }

std::vector<Window*> Controls(Windows& model, Window* frame) {
  std::vector<Window*> controls;
  for (WindowHandle h : frame->children)
    if (Window* w = model.Find(h); w && w->kind != WindowKind::kMenu) controls.push_back(w);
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

// Presses a button or toggles a check box, as a person's press does.
Action Press(Window* frame, Window* w) {
  if (!w || !w->Enabled() || !w->Visible()) return {};
  if (IsButton(w, kButtonAutoCheckBox)) {
    w->checked = !w->checked;
    frame->focus = w->handle;
    return {0, false, InputEffect::Of(w->checked ? InputEffect::Kind::kChecked : InputEffect::Kind::kUnchecked, 0, w->id)};
  }
  if (IsButton(w, kButtonPush)) {
    frame->focus = w->handle;
    return Pressed(w->id);
  }
  return {};
}

// Escape is the Cancel button's key: while a control 2 exists and is disabled, Escape is
// ignored as a click on it would be, so work that locked Cancel cannot be cut short.
Action Escape(const std::vector<Window*>& controls) {
  for (Window* w : controls)
    if (w->id == 2 && !w->Enabled()) return {};
  return {2, true, InputEffect::Of(InputEffect::Kind::kEscape)};
}

Window* DefaultButton(const std::vector<Window*>& controls) {
  for (Window* w : controls)
    if (IsButton(w, kButtonPush) && (w->style & kButtonDefault)) return w;
  return nullptr;
}

// The control whose text marks `c` with "~", compared without regard to case. An entry
// field's text is what was typed (a short path name holds a "~"), never a mnemonic.
Window* MnemonicTarget(const std::vector<Window*>& controls, char c) {
  for (Window* w : controls) {
    if (w->kind == WindowKind::kEntryField) continue;
    auto tilde = w->text.find('~');
    if (tilde != std::string::npos && tilde + 1 < w->text.size() && UpperAscii(w->text[tilde + 1]) == UpperAscii(c))
      return w;
  }
  return nullptr;
}

// Removes the selected text, leaving the caret where it was; false when nothing was selected.
bool EraseSelection(Window* entry) {
  std::size_t from = std::min(entry->caret, entry->anchor), to = std::max(entry->caret, entry->anchor);
  entry->caret = entry->anchor = from;
  if (from == to) return false;
  entry->text.erase(from, to - from);
  return true;
}

// Selects the whole text of a field that takes the focus by the keyboard, so that typing
// replaces it.
void SelectAll(Window* w) {
  if (!w || w->kind != WindowKind::kEntryField) return;
  w->anchor = 0;
  w->caret = w->text.size();
}

// Edits a field by a key; false for a key that is no edit. `refused` tells of a character the
// field cannot take: one past its limit, or one the code page does not have.
bool EditEntry(Window* entry, std::uint32_t key, char c, bool* refused) {
  std::string& text = entry->text;
  std::size_t& caret = entry->caret;
  caret = std::min(caret, text.size());
  entry->anchor = std::min(entry->anchor, text.size());
  // A move drops the selection; an edit takes the selection as what it removes or replaces.
  auto moved = [&](std::size_t to) {
    caret = entry->anchor = to;
    return true;
  };
  switch (key) {
    case kKeyLeft: return moved(caret > 0 ? caret - 1 : 0);
    case kKeyRight: return moved(std::min(caret + 1, text.size()));
    case kKeyHome: return moved(0);
    case kKeyEnd: return moved(text.size());
    case kKeyBackspace:
      if (!EraseSelection(entry) && caret > 0) text.erase(--caret, 1);
      return moved(caret);
    case kKeyDelete:
      if (!EraseSelection(entry) && caret < text.size()) text.erase(caret, 1);
      return moved(caret);
    case kKeyClearField:
      text.clear();
      return moved(0);
    case kKeySpace: c = ' '; [[fallthrough]];  // a blank in a field, not a button press
    case kKeyChar:
      if (static_cast<unsigned char>(c) < 0x20) return true;
      EraseSelection(entry);
      if (text.size() < entry->limit) text.insert(caret++, 1, c);
      else *refused = true;
      return moved(caret);
    case kKeyUnheldChar:
      // The selection stays: nothing was typed that could replace it.
      *refused = true;
      return true;
    default: return false;
  }
}

Action HandleKey(Windows& model, Window* frame, std::uint32_t key, char c) {
  auto controls = Controls(model, frame);
  Window* focus = model.Find(frame->focus);
  std::size_t at = IndexOf(controls, frame->focus);
  if (focus && focus->kind == WindowKind::kEntryField && focus->Enabled()) {
    std::string before = focus->text;
    bool refused = false;
    if (EditEntry(focus, key, c, &refused)) {
      if (refused) model.Refuse(focus->handle);
      if (focus->text == before) return {};
      return {0, false, InputEffect::Of(InputEffect::Kind::kEdited, 0, focus->id, focus->text)};
    }
  }
  auto moveTo = [&](Window* w) {
    if (w && w != focus) SelectAll(w);  // a field the focus stays in keeps its caret
    if (w) frame->focus = w->handle;
    return Action{};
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
      Window* target = IsButton(focus, kButtonPush) ? focus : DefaultButton(controls);
      return target && target->Enabled() ? Pressed(target->id) : Action{};
    }
    case kKeySpace: return Press(frame, focus);
    case kKeyEscape: return Escape(controls);
    case kKeyChar:
    case kKeyAltChar: {
      Window* target = MnemonicTarget(controls, c);
      if (!target) return {};
      if (target->kind == WindowKind::kStatic)  // a label hands the focus to what it labels
        return moveTo(Step(controls, IndexOf(controls, target->handle), +1, CanTakeFocus));
      return Press(frame, target);
    }
    default: return {};
  }
}

bool Inside(const Window* w, int x, int y) { return x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy; }

// A click on an entry field puts the caret before character `at` - 1 when the display says
// which character was clicked (`at` not 0), else after the text.
Action HandleClick(Windows& model, Window* frame, int x, int y, std::size_t at) {
  for (Window* w : Controls(model, frame)) {
    if (!Inside(w, x, y) || !w->Visible()) continue;
    if (w->kind == WindowKind::kEntryField && w->Enabled()) {
      frame->focus = w->handle;
      w->caret = w->anchor = at ? std::min(at - 1, w->text.size()) : w->text.size();
      return {};
    }
    return Press(frame, w);
  }
  return {};
}

template <typename Handle>
Result Act(WindowHandle dialog, Handle handle) {
  std::optional<Action> action = Model::Get().Change([&](Windows& windows) -> std::optional<Action> {
    Window* frame = windows.Find(dialog);
    if (!frame || !frame->Enabled()) return std::nullopt;
    Action done = handle(windows, frame);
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
