// Which parts of the screen a new scene changes: what a frame redraws and uploads, where the
// rest of the screen keeps the pixels it has.
#pragma once

#include <SDL.h>

#include <vector>

#include "arvos/display/desktop_view.h"
#include "arvos/display/gui/look.h"
#include "arvos/display/gui/render.h"
#include "arvos/window/scene.h"

namespace arvos::display::gui {

struct Damage {
  bool whole = false;            // everything, as after a change of the desktop or the screen
  std::vector<SDL_Rect> rects;   // otherwise these, within the screen; none: nothing changed

  bool Empty() const { return !whole && rects.empty(); }
  // Adds the part of `r` within the screen; an empty one adds nothing.
  void Add(const SDL_Rect& r, int screenWidth, int screenHeight);
};

// The rectangles that differ between the screen drawn from `before` and the one drawn from
// `after`: a changed control's place (before and after), a frame's whole place when the frame
// itself, its stacking or its being active changed, or when it came or went, and the system
// menu's place (`menuBefore`, `menuAfter`: whether it was and is open) while it is or was open. What lies below or above such a place is redrawn with
// it, so nothing else is needed.
Damage SceneDamage(const window::Scene& before, const window::Scene& after, const Fonts& fonts, bool menuBefore,
                   bool menuAfter);

// Adds the places of the desktop that differ: each icon that changed, moved, came or went, each
// opened folder that did, moved, was sized or scrolled, the selected icon's place before and
// after, the dragged icon's, and the icon menu's.
void DesktopDamage(const DesktopView& before, const DesktopView& after, const ScreenState& stateBefore,
                   const ScreenState& stateAfter, const Fonts& fonts, int screenWidth, int screenHeight, Damage* damage);

// Merges rectangles that overlap or touch into their bounding box, and all of them into one
// when there are more than `most`: each rectangle costs a call into the window system.
void Coalesce(std::vector<SDL_Rect>* rects, std::size_t most);

}  // namespace arvos::display::gui
