// Where the Arvos screen lies in the host window and how its pixels get there: whole factors
// crisp (each pixel a square of pixels), anything else by the share of each pixel's area, so
// that a screen shown smaller keeps every stroke of its text.
#pragma once

#include <SDL.h>

namespace arvos::display::gui {

// The most a window shows the screen enlarged by, chosen or set.
inline constexpr unsigned kLargestScale = 8;

// Where a screen of w x h shows in an output of ow x oh, centred on black with its aspect kept:
// enlarged by the largest whole factor that fits, or with `fill` (fullscreen) as large as fits;
// smaller than the output when it does not fit at 1:1.
SDL_Rect ShownRect(int ow, int oh, int w, int h, bool fill);

// Whether `shown` shows a screen of w x h enlarged by a whole factor (1:1 included).
bool WholeFactor(const SDL_Rect& shown, int w, int h);

// The output's pixels that show any of the screen's `area`.
SDL_Rect OutputArea(const SDL_Rect& area, const SDL_Rect& shown, int w, int h);

// Draws the output pixels `target` (within `shown`) from the whole screen `from`. Both surfaces
// are 32 bits a pixel in the same format.
void Resample(const SDL_Surface* from, SDL_Surface* to, const SDL_Rect& shown, const SDL_Rect& target);

// The screen's pixel under the output's pixel (ox, oy); false where the output shows no screen
// there, unless `clamp`, which takes the nearest edge (a drag that left the picture).
bool ScreenPoint(const SDL_Rect& shown, int w, int h, int ox, int oy, bool clamp, int* x, int* y);

// What the monitor offers, for the factor chosen without ARVOS_SCALE.
struct Monitor {
  int width = 0, height = 0;              // the whole monitor
  int usableWidth = 0, usableHeight = 0;  // the desktop's area left by its panels
  double dpi = 0;                         // the highest density it reports; 0 for none
};
// 2 where the monitor's usable area holds twice the screen, or where it reports a high density
// and holds twice the screen under its panels; else 1.
unsigned ChosenScale(const Monitor& monitor, int w, int h);

}  // namespace arvos::display::gui
