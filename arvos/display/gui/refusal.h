// A key that a field refused (a character past its limit, or one the code page lacks) is shown
// as the classic desktop's alarm shows it without sound: the field flashes, its colours turned
// over for a moment.
#pragma once

#include <SDL.h>

#include <chrono>

#include "arvos/window/scene.h"

namespace arvos::display::gui {

// How long a refused field stays turned over.
inline constexpr std::chrono::milliseconds kRefusalFlash{120};

// The rectangle of the field that refused the scene's last key, its sunken frame included;
// empty when no visible frame holds that field.
SDL_Rect RefusedFieldRect(const window::Scene& scene);

// Turns over the colours of `rect` (cut to the surface) in a 32-bit surface: done twice, it
// gives back exactly what was there.
void TurnOver(SDL_Surface* surface, const SDL_Rect& rect);

}  // namespace arvos::display::gui
