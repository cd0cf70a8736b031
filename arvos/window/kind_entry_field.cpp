// The entry field: one line of text that a person edits with the keys, with a caret and a
// selection, holding at most its limit. Its text is what was typed (a short path name holds a
// "~"), never a mnemonic.
#include <algorithm>

#include "arvos/window/control_kinds.h"

namespace arvos::window {
namespace {

// Removes the selected text, leaving the caret where it was; false when nothing was selected.
bool EraseSelection(std::string& text, FieldState& field) {
  std::size_t from = std::min(field.caret, field.anchor), to = std::max(field.caret, field.anchor);
  field.caret = field.anchor = from;
  if (from == to) return false;
  text.erase(from, to - from);
  return true;
}

// `refused` tells of a character the field cannot take: one past its limit, or one the code page
// does not have.
bool EditKey(Window& entry, Key key, char c, bool* refused) {
  std::string& text = entry.text;
  FieldState& field = *entry.KindState<FieldState>();
  std::size_t& caret = field.caret;
  caret = std::min(caret, text.size());
  field.anchor = std::min(field.anchor, text.size());
  // A move drops the selection; an edit takes the selection as what it removes or replaces.
  auto moved = [&](std::size_t to) {
    caret = field.anchor = to;
    return true;
  };
  switch (key) {
    case kKeyLeft: return moved(caret > 0 ? caret - 1 : 0);
    case kKeyRight: return moved(std::min(caret + 1, text.size()));
    case kKeyHome: return moved(0);
    case kKeyEnd: return moved(text.size());
    case kKeyBackspace:
      if (!EraseSelection(text, field) && caret > 0) text.erase(--caret, 1);
      return moved(caret);
    case kKeyDelete:
      if (!EraseSelection(text, field) && caret < text.size()) text.erase(caret, 1);
      return moved(caret);
    case kKeyClearField:
      text.clear();
      return moved(0);
    case kKeySpace: c = ' '; [[fallthrough]];  // a blank in a field, not a button press
    case kKeyChar:
      if (static_cast<unsigned char>(c) < 0x20) return true;
      EraseSelection(text, field);
      if (text.size() < field.limit) text.insert(caret++, 1, c);
      else *refused = true;
      return moved(caret);
    case kKeyUnheldChar:
      // The selection stays: nothing was typed that could replace it.
      *refused = true;
      return true;
    default: return false;
  }
}

// The caret goes before character `at` - 1 when the display says which character was clicked
// (`at` not 0), else after the text.
InputAction Click(Window& frame, Window& entry, std::size_t at) {
  FieldState& field = *entry.KindState<FieldState>();
  frame.focus = entry.handle;
  field.caret = field.anchor = at ? std::min(at - 1, entry.text.size()) : entry.text.size();
  return {};
}

// The keys select the whole text, so that typing replaces it; a program leaves the caret after it.
void Focused(Window& entry, FocusWay way) {
  FieldState& field = *entry.KindState<FieldState>();
  field.caret = entry.text.size();
  field.anchor = way == FocusWay::kByKeys ? 0 : field.caret;
}

void TextSet(Window& entry) {
  FieldState& field = *entry.KindState<FieldState>();
  if (entry.text.size() > field.limit) entry.text.resize(field.limit);
  field.caret = field.anchor = std::min(field.caret, entry.text.size());
}

std::string Broken(const Window& entry) {
  const FieldState& field = *entry.KindState<FieldState>();
  if (entry.text.size() > field.limit) return "holds more than its limit";
  if (field.caret > entry.text.size() || field.anchor > entry.text.size())
    return "has a caret or anchor that lies past its text";
  return {};
}

}  // namespace

extern constinit const ControlBehaviour kEntryFieldBehaviour{
    .kind = WindowKind::kEntryField,
    .madeFrom = ControlClass::kEntryField,
    .control = true, .takesFocus = true,
    .state = FieldState{},
    .editKey = EditKey, .click = Click, .focused = Focused, .textSet = TextSet, .broken = Broken,
};

}  // namespace arvos::window
