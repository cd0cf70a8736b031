// The check box: a small sunken square, ticked when checked, and its text beside it.
#include "arvos/display/gui/controls.h"
#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

void DrawCheckBox(SDL_Surface* s, const SDL_Rect& r, const window::Window& c, bool focused, const Fonts& fonts,
                  const Images&) {
  int size = 13;
  SDL_Rect box{r.x + 1, r.y + (r.h - size) / 2, size, size};
  Fill(s, box, c.Enabled() ? colour::kField : colour::kFace);
  Sunken(s, box);
  const window::CheckState* mark = c.KindState<window::CheckState>();
  if (mark && mark->checked)
    for (int i = 0; i < 7; ++i) {
      // A tick: down to the right for three pixels, then up.
      int x = box.x + 3 + i, y = i < 3 ? box.y + 5 + i : box.y + 7 - (i - 2);
      Fill(s, {x, y, 1, 3}, TextColour(c));
    }
  int textX = box.x + size + 6, top = r.y + (r.h - fonts.lineHeight) / 2;
  int width = DrawText(s, fonts.text, textX, top, c.text, TextColour(c));
  if (focused) Dotted(s, {textX - 2, top, width + 4, fonts.lineHeight}, colour::kText);
}

}  // namespace

extern constinit const ControlLook kCheckBoxLook{.kind = window::WindowKind::kCheckBox, .draw = DrawCheckBox};

}  // namespace arvos::display::gui
