// Where an entry field's parts lie in the window, for its drawing and its hit test.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "arvos/display/gui/look.h"

namespace arvos::display::gui {

// A field with a margin has its sunken frame drawn around its rectangle, which is then all the
// text's (a field is one line of the font high); one without has it inside.
inline constexpr int kFieldMargin = 3;
SDL_Rect FieldFrameRect(const SDL_Rect& control, const window::Window& field);
// The inside of a field, where its text is drawn.
SDL_Rect FieldTextRect(const SDL_Rect& control, const window::Window& field);
// The first character of a field that its inside shows, so that its caret is in view.
std::size_t FieldFirstShown(const Fonts& fonts, const window::Window& field, int innerWidth);

}  // namespace arvos::display::gui
