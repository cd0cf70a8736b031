// The push button: bevelled, the default one with a heavier border, greyed as an etching.
#include "arvos/display/gui/controls.h"
#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

void DrawButton(SDL_Surface* s, const SDL_Rect& r, const window::Window& c, bool focused, const Fonts& fonts,
                const Images&) {
  bool isDefault = c.style & window::kButtonDefault;
  Fill(s, r, colour::kFace);
  SDL_Rect face = r;
  if (isDefault) {
    // The default button's heavier border: a black line around the bevel.
    Outline(s, r, colour::kDark);
    face = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  }
  Raised(s, face);
  Label label = Unmarked(c.text);
  int width = TextWidth(fonts.text, label.text);
  int x = face.x + (face.w - width) / 2, y = face.y + (face.h - fonts.lineHeight) / 2;
  if (c.Enabled()) {
    DrawText(s, fonts.text, x, y, c.text, colour::kText);
  } else {
    // Greyed as an etching: a light copy below right of the grey one.
    DrawText(s, fonts.text, x + 1, y + 1, c.text, colour::kLight);
    DrawText(s, fonts.text, x, y, c.text, colour::kShadow);
  }
  if (focused) Dotted(s, {face.x + 4, face.y + 4, face.w - 8, face.h - 8}, colour::kText);
}

}  // namespace

extern constinit const ControlLook kPushButtonLook{.kind = window::WindowKind::kButton, .draw = DrawButton};

}  // namespace arvos::display::gui
