/*
 * Runs a question to the person as a modal dialog and returns the answer of the button pressed.
 * One table of button sets decides which buttons are built, which is the default and which command
 * ids the procedure accepts. MessageBox loads the dialog, files the style in its window under the
 * model lock, then runs the loop; BoxProcedure reads that style back for each message, so it must
 * be filed before the loop starts.
 */
#include "arvos/window/message_box.h"

#include <algorithm>
#include <vector>

#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/person_input.h"
#include "arvos/window/queue.h"
#include "arvos/window/resources.h"
#include "arvos/window/text_layout.h"

namespace arvos::window {
namespace {

struct ButtonSet {
  std::uint32_t style;
  std::vector<BoxButton> buttons;
};

// The first set is also the fallback for button bits that match no set, so OK must stay first. The
// second button of a set is the one kDefault2 selects.
const ButtonSet kButtonSets[] = {
    {box::kOk, {{kAnswerOk, "OK", "OK"}}},
    {box::kEnter, {{kAnswerEnter, "~Enter", "ENTER"}}},
    {box::kYesNo, {{kAnswerYes, "~Yes", "YES"}, {kAnswerNo, "~No", "NO"}}},
};

// A word applies when the masked style equals its value, not when a bit is set: zero values such
// as kOk and kIconNone are recognised too.
struct Word {
  std::uint32_t mask;
  std::uint32_t value;
  const char* word;
};

const Word kStyleWords[] = {
    {box::kButtonMask, box::kOk, "OK"},          {box::kButtonMask, box::kEnter, "ENTER"},
    {box::kButtonMask, box::kYesNo, "YESNO"},    {box::kIconMask, box::kIconError, "ERROR"},
    {box::kIconMask, box::kIconWarning, "WARNING"}, {box::kIconMask, box::kIconQuestion, "QUESTION"},
    {box::kIconMask, box::kIconInformation, "INFORMATION"}, {box::kIconMask, box::kIconNone, "NOICON"},
    {box::kDefault2, box::kDefault1, "DEFAULT1"}, {box::kDefault2, box::kDefault2, "DEFAULT2"},
    {box::kMovable, box::kMovable, "MOVABLE"},  {box::kApplicationModal, box::kApplicationModal, "APPLMODAL"},
};

// Escape and the close request answer a box only when it has one button.
Result BoxProcedure(WindowHandle box, std::uint32_t message, Param p1, Param p2) {
  std::uint32_t style = 0;
  WindowHandle owner = 0;
  // Copied out so that the lock is free again before the calls below: Send looks its target up
  // under the same lock, which is not recursive.
  Model::Get().Read([&](const Windows& windows) {
    if (const Window* w = windows.Find(box)) style = w->boxStyle, owner = w->owner;
  });
  // A box speaks for its owner's work: over it the pointer is the one its owner asks for.
  if (message == msg::kPointerQuery) return owner ? Send(owner, message, 0, 0) : 0;
  auto buttons = BoxButtons(style);
  if (message == msg::kCommand) {
    auto id = static_cast<std::uint32_t>(p1 & 0xFFFF);
    // Buttons carry their answer as control id. Id 2 is therefore the button itself in an Enter
    // box, becomes kAnswerOk in an OK box, and does nothing in a Yes/No box.
    bool isButton = std::any_of(buttons.begin(), buttons.end(), [&](const BoxButton& b) { return b.answer == id; });
    if (isButton) DialogDismiss(box, id);
    else if (id == 2 && buttons.size() == 1) DialogDismiss(box, buttons[0].answer);
    return 0;
  }
  if (message == msg::kClose) {
    // With two buttons no single answer fits a close, so the request ends here without reaching
    // the default procedure.
    if (buttons.size() == 1) DialogDismiss(box, buttons[0].answer);
    return 0;
  }
  // p2 carries a typed key's character: the buttons' mnemonics need it.
  return DefaultDialogProc(box, message, p1, p2);
}

}  // namespace

// Only the low four bits count: 0x0132 gives 2, Yes and No. The result is never empty, which
// BoxDefault relies on.
std::vector<BoxButton> BoxButtons(std::uint32_t style) {
  for (const ButtonSet& set : kButtonSets)
    if (set.style == (style & box::kButtonMask)) return set.buttons;
  return kButtonSets[0].buttons;
}

Answer BoxDefault(std::uint32_t style) {
  auto buttons = BoxButtons(style);
  // kDefault2 is ignored in a box with one button, where index 1 would be out of range.
  bool second = (style & box::kDefault2) && buttons.size() > 1;
  return buttons[second ? 1 : 0].answer;
}

// Words come in table order: 0x0132 gives YESNO|QUESTION|DEFAULT2.
std::string BoxStyleWords(std::uint32_t style) {
  std::string words;
  for (const Word& w : kStyleWords) {
    if ((style & w.mask) != w.value) continue;
    if (!words.empty()) words += '|';
    words += w.word;
  }
  return words;
}

const char* AnswerName(Answer answer) {
  for (const ButtonSet& set : kButtonSets)
    for (const BoxButton& b : set.buttons)
      if (b.answer == answer) return b.name;
  return "NONE";
}

BoxLayout LayOutBox(const std::string& text, const std::string& caption, std::uint32_t style) {
  // Sized in dialog units for its text, 4 units a character and 8 a line: the text beside the
  // icon, a blank line, the buttons, a margin below.
  std::size_t widest = caption.size() + 8;
  for (const auto& line : WrapText(text, 1000)) widest = std::max(widest, line.size());
  BoxLayout b;
  // 50 characters give 232 units; 20 give 112, raised to 120; from 67 on the width stays at 300
  // and the text wraps.
  b.cx = static_cast<std::int16_t>(std::clamp<std::size_t>(widest * 4 + 32, 120, 300));
  // The text begins beside the icon, or at the left margin in a box without one.
  b.textX = (style & box::kIconMask) == box::kIconNone ? 6 : 24;
  b.textCx = static_cast<std::int16_t>(b.cx - b.textX - 4);
  // Wrapped again at the real width: a box 120 wide with an icon leaves 92 units, 23 characters a
  // line.
  std::size_t lines = WrapText(text, static_cast<std::size_t>(b.textCx / 4)).size();
  b.textCy = static_cast<std::int16_t>(std::min<std::size_t>(lines, 40) * 8);
  // textY keeps its default of 28, clear of the buttons, which end at 16. Three lines give 28 + 24
  // + 8 = 60.
  b.cy = static_cast<std::int16_t>(b.textY + b.textCy + 8);
  return b;
}

Answer MessageBox(WindowHandle parent, WindowHandle owner, const std::string& text, const std::string& caption,
                  std::uint32_t boxId, std::uint32_t style) {
  if (!CurrentQueue()) return kAnswerNone;
  auto buttons = BoxButtons(style);
  Answer preferred = BoxDefault(style);
  BoxLayout layout = LayOutBox(text, caption, style);
  std::int16_t cx = layout.cx, cy = layout.cy;

  std::vector<ControlTemplate> controls;
  controls.push_back({ControlClass::kStatic, kBoxTextId, text.c_str(), kStaticText | kTextWordBreak | kStyleVisible,
                      layout.textX, layout.textY, layout.textCx, layout.textCy});
  // The buttons, 40 units wide and 6 apart, centred in the box.
  auto x = static_cast<std::int16_t>((cx - static_cast<int>(buttons.size()) * 46 + 6) / 2);
  const std::string language = ProgramLanguage();
  for (const BoxButton& b : buttons) {
    std::uint32_t buttonStyle = kButtonPush | kStyleVisible | kStyleTabStop | (b.answer == preferred ? kButtonDefault : 0);
    controls.push_back({ControlClass::kButton, b.answer, BoxButtonText(b, language), buttonStyle, x, 4, 40, 12});
    // Two buttons in a box 120 wide start at 17 and 63; the second ends at 103, again 17 from the
    // edge.
    x = static_cast<std::int16_t>(x + 46);
  }
  DialogTemplate t{0, caption.c_str(), kFrameDialogBorder | kFrameTitleBar, kStyleSaveBits, 437, preferred, 0, 0, cx,
                   cy, controls.data(), controls.size()};
  WindowHandle box = DialogLoad(parent, owner, BoxProcedure, t, nullptr);
  if (!box) return kAnswerNone;
  Model::Get().Change([&](Windows& windows) {
    Window* w = windows.Find(box);
    if (!w) return;  // its procedure never destroys it, but another thread may
    w->isMessageBox = true;
    w->boxId = boxId;
    w->boxStyle = style;
    // Centred over its owner, or the screen without one.
    const Window* over = windows.Find(owner);
    int ox = over ? over->x : 0, oy = over ? over->y : 0;
    int ow = over ? over->cx : static_cast<int>(windows.ScreenWidth());
    int oh = over ? over->cy : static_cast<int>(windows.ScreenHeight());
    // The loaded window's size is used here, not cx and cy, which are in dialog units. An owner at
    // 100, 600 wide, puts a box 240 wide at 280.
    w->x = ox + (ow - w->cx) / 2;
    w->y = oy + (oh - w->cy) / 2;
  });
  auto answer = static_cast<Answer>(DialogProcess(box));
  WindowDestroy(box);
  // A loop that ended with a value that is none of the buttons is not told as a person's answer.
  if (std::any_of(buttons.begin(), buttons.end(), [&](const BoxButton& b) { return b.answer == answer; }))
    TellInput(InputEffect::Of(InputEffect::Kind::kAnswered, box, 0, {}, answer));
  return answer;
}

}  // namespace arvos::window
