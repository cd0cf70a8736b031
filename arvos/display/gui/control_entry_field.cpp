// The entry field: sunken and white, its text scrolled so that the caret stays in view, the
// selection in reverse while it has the focus; a click names the character under it.
#include "arvos/display/gui/control_entry_field.h"

#include <algorithm>

#include "arvos/display/gui/controls.h"
#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

using window::FieldState;
using window::Window;

// The caret and the anchor, within the text.
FieldState Within(const Window& c) { return window::FieldWithin(c.KindState<FieldState>(), c.text.size()); }

void DrawField(SDL_Surface* s, const SDL_Rect& r, const Window& c, bool focused, const Fonts& fonts, const Images&) {
  SDL_Rect frame = FieldFrameRect(r, c);
  Fill(s, frame, c.Enabled() ? colour::kField : colour::kFace);
  Sunken(s, frame);
  SDL_Rect inside = FieldTextRect(r, c);
  Clip clip(s, inside);
  std::size_t first = FieldFirstShown(fonts, c, inside.w);
  FieldState at = Within(c);
  std::size_t caret = at.caret, from = std::min(caret, at.anchor), to = std::max(caret, at.anchor);
  int top = inside.y + (inside.h - fonts.lineHeight) / 2;
  auto xOf = [&](std::size_t k) { return inside.x + TextWidth(fonts.text, c.text.substr(first, k - first)); };
  // Shown as typed: a "~" in a field is a character, not a mark.
  DrawText(s, fonts.text, inside.x, top, c.text.substr(first), TextColour(c), false);
  if (focused && from < to) {
    std::size_t a = std::max(from, first);
    int x0 = xOf(a), x1 = xOf(to);
    Fill(s, {x0, top, x1 - x0, fonts.lineHeight}, colour::kSelection);
    DrawText(s, fonts.text, x0, top, c.text.substr(a, to - a), colour::kTitleText, false);
  }
  if (focused) Fill(s, {xOf(caret), top, 1, fonts.lineHeight}, colour::kText);
}

// 1 + the character nearest to the click (the text's length past its end).
std::size_t CharacterAt(const Fonts& fonts, const Window& field, const SDL_Rect& control, int x) {
  SDL_Rect inside = FieldTextRect(control, field);
  std::size_t first = FieldFirstShown(fonts, field, inside.w);
  for (std::size_t k = first; k < field.text.size(); ++k) {
    int left = TextWidth(fonts.text, field.text.substr(first, k - first));
    int right = TextWidth(fonts.text, field.text.substr(first, k + 1 - first));
    if (x < inside.x + (left + right) / 2) return 1 + k;
  }
  return 1 + field.text.size();
}

}  // namespace

SDL_Rect FieldFrameRect(const SDL_Rect& control, const Window& field) {
  if (!(field.style & window::kEntryMargin)) return control;
  return {control.x - kFieldMargin, control.y - kFieldMargin, control.w + 2 * kFieldMargin, control.h + 2 * kFieldMargin};
}

SDL_Rect FieldTextRect(const SDL_Rect& control, const Window& field) {
  if (field.style & window::kEntryMargin) return {control.x + 1, control.y, control.w - 2, control.h};
  return {control.x + 4, control.y + 2, control.w - 8, control.h - 4};
}

std::size_t FieldFirstShown(const Fonts& fonts, const Window& field, int innerWidth) {
  std::size_t caret = Within(field).caret;
  std::size_t first = 0;
  while (first < caret && TextWidth(fonts.text, field.text.substr(first, caret - first)) > innerWidth - 1) ++first;
  return first;
}

extern constinit const ControlLook kEntryFieldLook{
    .kind = window::WindowKind::kEntryField, .draw = DrawField, .drawn = FieldFrameRect, .hit = CharacterAt};

}  // namespace arvos::display::gui
