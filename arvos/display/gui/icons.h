// Pictures: the program's icon from its pointer resource, the message boxes' drawn icons, and the
// desktop's icon pictures.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "arvos/display/desktop_view.h"
#include "arvos/display/gui/look.h"
#include "arvos/window/bitmap.h"

namespace arvos::display::gui {

// The element of an icon's bitmap array that fits best, as the format intends: one made for this
// screen's size, else one for any screen; among those the size nearest `wanted`, then the
// deeper colour. Null for an empty array.
const window::BitmapArrayElement* BestIcon(const std::vector<window::BitmapArrayElement>& elements,
                                           unsigned screenWidth, unsigned screenHeight, int wanted);
// An element as a surface with transparency where its AND mask lets the screen through; null
// when the element's images disagree. The caller frees it.
SDL_Surface* IconSurface(const window::BitmapArrayElement& element);

// A message box's icon for its style words, drawn in a square of `size` pixels at (x, y).
void DrawBoxIcon(SDL_Surface* target, int x, int y, int size, std::uint32_t boxStyle, const Fonts& fonts);

// A desktop icon's picture in the 16 standard colours, or the generic folder or object
// picture when it has none, or the unknown object's when its class is not registered, in a
// kIconSize square at (x, y).
void DrawIconPicture(SDL_Surface* target, int x, int y, const DesktopIcon& icon);

}  // namespace arvos::display::gui
