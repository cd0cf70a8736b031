// Message boxes: a small dialog with a text, an icon and buttons from a table, run modally
// on the calling thread (which must have a queue), its owner disabled meanwhile.
#pragma once

#include <string>
#include <vector>

#include "arvos/window/messages.h"

namespace arvos::window {

Answer MessageBox(WindowHandle parent, WindowHandle owner, const std::string& text, const std::string& caption,
                  std::uint32_t boxId, std::uint32_t style);

// The control that holds a box's text.
inline constexpr std::uint32_t kBoxTextId = 100;

// A box's size for its text and where its text lies, in dialog units from its lower left.
struct BoxLayout {
  std::int16_t cx = 0, cy = 0;
  std::int16_t textX = 24, textY = 28, textCx = 0, textCy = 0;
};
BoxLayout LayOutBox(const std::string& text, const std::string& caption, std::uint32_t style);

// The buttons of a style, in order, and the words and names the trace and displays use.
struct BoxButton {
  Answer answer;
  const char* text;
  const char* name;
};
std::vector<BoxButton> BoxButtons(std::uint32_t style);
// A button's words in a language ("de"); the table's own, English, in any the host lacks.
const char* BoxButtonText(const BoxButton& button, const std::string& language);
// Whether the host has its buttons' words in a language.
bool HostSpeaks(const std::string& language);
Answer BoxDefault(std::uint32_t style);
std::string BoxStyleWords(std::uint32_t style);
const char* AnswerName(Answer answer);

}  // namespace arvos::window
