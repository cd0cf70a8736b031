// What each kind of window does in a dialog: one row of behaviour per kind, in a table indexed
// by the kind (control_kinds.cpp), each control kind's row and code in a file of its own
// (kind_*.cpp). The dialog's logic (input.cpp), the setters (controls.cpp), the template
// mapping (dialog.cpp) and the model's rules (model.cpp) ask the row, never the kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "arvos/window/person_input.h"
#include "arvos/window/templates.h"
#include "arvos/window/window.h"

namespace arvos::window {

// What a key, a click or a press leads to: decided under the model's lock, carried out after it.
struct InputAction {
  std::uint32_t command = 0;  // post this command to the dialog
  bool post = false;
  std::optional<InputEffect> effect;  // what a recorder is told
};

// The command of a pushed button, as a person's press gives it.
InputAction Pressed(std::uint32_t command);

// What the letter after a "~" in a control's text does.
enum class Mnemonic {
  kNone,       // its text is what was typed, never a mnemonic
  kFocusNext,  // a label: the focus goes to the next control that takes it
  kPress,      // the control is pressed
};

// How the focus comes to a control.
enum class FocusWay {
  kByKeys,     // Tab, the arrows or a label's mnemonic
  kByProgram,  // the program sets it
};

struct ControlBehaviour {
  WindowKind kind = WindowKind::kFrame;
  // Made from a template of this class whose style has these bits under the mask; none for the
  // kinds the window system makes itself.
  std::optional<ControlClass> madeFrom = std::nullopt;
  std::uint32_t styleMask = 0, styleBits = 0;
  bool control = false;     // one of a dialog's controls: in its keyboard order, hit by clicks
  bool takesFocus = false;  // the focus can rest on it while it is shown and enabled
  Mnemonic mnemonic = Mnemonic::kNone;
  bool commands = false;    // Enter presses it when it has the focus, and the default one else
  ControlState state = {};  // its own state when it is made
  // Space on it, its mnemonic, a click: null for nothing. Called only while it is shown and enabled.
  InputAction (*press)(Window& frame, Window& control) = nullptr;
  // A key while it has the focus and is enabled: false for a key it leaves to the dialog;
  // `refused` set for one it takes but cannot carry out (a character past its limit). Null: it
  // takes none.
  bool (*editKey)(Window& control, Key key, char c, bool* refused) = nullptr;
  // A click on it while enabled; `at` is 1 + the character the display found under the click,
  // or 0. Null: the click presses it.
  InputAction (*click)(Window& frame, Window& control, std::size_t at) = nullptr;
  // The focus comes to it. Null: nothing of it changes.
  void (*focused)(Window& control, FocusWay way) = nullptr;
  // A program has just set its text. Null: the text stays as given.
  void (*textSet)(Window& control) = nullptr;
  // The first rule of its own that it breaks, in words after its handle; empty when it keeps
  // them all. Null: it has none.
  std::string (*broken)(const Window& control) = nullptr;
};

// The row of a kind.
const ControlBehaviour& BehaviourOf(WindowKind kind);
// The row a control of a template is made as; null for a class and style no kind is made from.
const ControlBehaviour* BehaviourMadeFrom(const ControlTemplate& t);

// A control a person can put the focus on: shown, enabled, and of a kind that takes it.
bool TakesFocus(const Window& w);
// One that Tab also stops at.
bool TabStop(const Window& w);

}  // namespace arvos::window
