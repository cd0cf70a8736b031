// The table of the controls' looks: a row for every kind of window, in the order of WindowKind.
#include <iterator>

#include "arvos/display/gui/controls.h"

namespace arvos::display::gui {

// The control kinds' rows, each in its kind's file.
extern constinit const ControlLook kStaticLook, kEntryFieldLook, kPushButtonLook, kCheckBoxLook;
// A frame is drawn as a frame (draw_frames.cpp), and its system menu with its title bar.
constinit const ControlLook kFrameLook{.kind = window::WindowKind::kFrame};
constinit const ControlLook kMenuLook{.kind = window::WindowKind::kMenu};

const ControlLook& LookOf(window::WindowKind kind) {
  static const ControlLook* const kLooks[] = {&kFrameLook,      &kStaticLook,   &kEntryFieldLook,
                                              &kPushButtonLook, &kCheckBoxLook, &kMenuLook};
  static_assert(std::size(kLooks) == window::kWindowKindCount, "every kind of window has one row of looks");
  return *kLooks[static_cast<std::size_t>(kind)];
}

SDL_Rect DrawnRect(const SDL_Rect& control, const window::Window& w) {
  auto drawn = LookOf(w.kind).drawn;
  return drawn ? drawn(control, w) : control;
}

std::size_t ClickDetail(const Fonts& fonts, const window::Window& control, const SDL_Rect& rect, int x) {
  auto hit = LookOf(control.kind).hit;
  return hit ? hit(fonts, control, rect, x) : 0;
}

void DrawControl(SDL_Surface* s, const SDL_Rect& r, const window::Window& c, bool focused, const Fonts& fonts,
                 const Images& images) {
  // A disabled control takes no input, so it shows no focus mark while the focus rests on it.
  if (auto draw = LookOf(c.kind).draw) draw(s, r, c, focused && c.Enabled(), fonts, images);
}

}  // namespace arvos::display::gui
