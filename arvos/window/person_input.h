// What a person's input did to a dialog, told to whoever records it: a button pressed, a check
// box set, a field's text edited, Escape, the close request from the system menu, a message box
// answered. Moves of the focus alone are not told: they change nothing a program reads.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "arvos/window/messages.h"

namespace arvos::window {

struct InputEffect {
  enum class Kind { kPressed, kChecked, kUnchecked, kEdited, kEscape, kClosed, kAnswered };
  Kind kind;
  WindowHandle dialog = 0;
  std::uint32_t control = 0;  // pressed, checked, unchecked, edited: the control's id
  std::string text;           // edited: the field's whole text after the edit
  Answer answer = kAnswerNone;  // answered

  static InputEffect Of(Kind kind, WindowHandle dialog = 0, std::uint32_t control = 0, std::string text = {},
                        Answer answer = kAnswerNone) {
    return InputEffect{kind, dialog, control, std::move(text), answer};
  }
};

using InputListener = void (*)(const InputEffect& effect);

// Sets the one listener of the process (nullptr for none). Called on the thread of the window
// the input reached, after the change and before what it leads to is posted.
void SetInputListener(InputListener listener);
void TellInput(const InputEffect& effect);

}  // namespace arvos::window
