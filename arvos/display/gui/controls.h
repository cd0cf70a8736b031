// How the window draws each kind of control and what a click on it names: one row per kind, in
// a table indexed by the kind (draw_controls.cpp), each control kind's drawing in a file of its
// own (control_*.cpp).
#pragma once

#include <SDL.h>

#include <cstddef>

#include "arvos/display/gui/render.h"

namespace arvos::display::gui {

struct ControlLook {
  window::WindowKind kind = window::WindowKind::kFrame;
  // Draws it at its rectangle; `focused` only while it is enabled. Null: not drawn as a control.
  void (*draw)(SDL_Surface* s, const SDL_Rect& rect, const window::Window& control, bool focused, const Fonts& fonts,
               const Images& images) = nullptr;
  // What its drawing may cover, from its rectangle. Null: the rectangle.
  SDL_Rect (*drawn)(const SDL_Rect& rect, const window::Window& control) = nullptr;
  // What a click at screen x tells the dialog beside the point: 1 + the character of its text
  // under it. Null: 0, nothing.
  std::size_t (*hit)(const Fonts& fonts, const window::Window& control, const SDL_Rect& rect, int x) = nullptr;
};

const ControlLook& LookOf(window::WindowKind kind);

// What a click at screen x on a control, drawn at `rect`, tells the dialog beside the point
// (the mouse message's second parameter).
std::size_t ClickDetail(const Fonts& fonts, const window::Window& control, const SDL_Rect& rect, int x);

// A control's text: black, or grey while it is disabled.
inline SDL_Color TextColour(const window::Window& c) { return c.Enabled() ? colour::kText : colour::kGreyText; }

}  // namespace arvos::display::gui
