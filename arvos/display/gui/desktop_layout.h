// Where the desktop's parts lie with the places a person left them: folder windows where they
// were moved or sized to, icons where they were dropped, and what lies under a point of the
// screen. Shared by the drawing, the damage and the input, so that a press lands on what is drawn.
#pragma once

#include <SDL.h>

#include "arvos/display/desktop_view.h"
#include "arvos/display/gui/look.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {

// A folder window is never smaller than this: its title, its close box and one cell in view.
inline constexpr int kFolderMinWidth = 200;
inline constexpr int kFolderMinHeight = 150;
// How far into a folder window's right and bottom edges a press resizes it.
inline constexpr int kResizeGrip = 6;
// How far a pressed icon or title bar must move before it is dragged: a shaky click stays a click.
inline constexpr int kDragStart = 4;

// A kept window place brought onto a screen of w x h: no smaller than the minimum, no larger than
// the screen, and wholly on it.
Place ClampFolderPlace(const Place& window, int screenWidth, int screenHeight);
// A folder window on the screen: its kept place, clamped, or the cascade by its index.
SDL_Rect FolderWindowRect(const ScreenState& state, int index, const OpenFolder& folder);
// An icon's cell on the desktop: its kept place, kept on the screen, or its place in the column.
SDL_Rect DesktopIconRect(const ScreenState& state, int index, const DesktopIcon& icon);
// An item's cell in a folder window scrolled to `firstRow`: its kept place (from the top left of
// the window's white area, rows scrolled away included), kept within the area's width, or its
// place in the grid.
SDL_Rect FolderItemRect(const Fonts& fonts, const SDL_Rect& outer, int index, const DesktopIcon& item, int firstRow);
// How many grid places a folder's items take, those lying below its last grid row included: what
// the scroll bar scrolls over.
std::size_t FolderSlots(const Fonts& fonts, const SDL_Rect& outer, const OpenFolder& folder);
// The place of a cell whose top left lies at (x, y) on the screen, in the folder window's white
// area scrolled to `firstRow`, or on the desktop (`outer` null); kept within the area.
Place IconPlaceAt(const Fonts& fonts, const SDL_Rect* outer, int firstRow, int x, int y, int screenWidth,
                  int screenHeight);

enum class FolderPart { kNone, kTitle, kClose, kInside, kScrollBar, kFrame };
// The edges a press at a point of a folder window drags when it resizes it.
enum ResizeEdge : unsigned { kEdgeNone = 0, kEdgeRight = 1, kEdgeBottom = 2 };

// What lies under a point: the topmost folder window (-1: the desktop itself), its part, its
// edges, and the icon (index among the folder's items or the desktop's icons; -1 for none).
struct DesktopHit {
  int folder = -1;
  FolderPart part = FolderPart::kNone;
  unsigned edges = kEdgeNone;
  int icon = -1;
};
DesktopHit HitDesktop(const DesktopView& view, const ScreenState& state, const Fonts& fonts, int x, int y);

// Where an icon dropped with its cell's top left at (x, y), the pointer at (px, py), goes: into
// the folder whose icon lies under the pointer (not the dragged one itself), else into the folder
// window under it, at that place in its white area (unset on its title or frame), else onto the
// desktop at that place. `folder` 0 stands for the desktop.
struct DropTarget {
  ObjectHandle folder = 0;
  Place place;
  bool operator==(const DropTarget&) const = default;
};
DropTarget DropAt(const DesktopView& view, const ScreenState& state, const Fonts& fonts, ObjectHandle dragged, int px,
                  int py, int x, int y);

// The object menu, as wide as its widest row, kept on the screen.
// Where a row's text begins in its item, right of its letter.
inline constexpr int kIconMenuTextLeft = 26;
SDL_Rect IconMenuRect(const Fonts& fonts, const ScreenState& state);
SDL_Rect IconMenuItemRect(const Fonts& fonts, const ScreenState& state, int item);
// The menu's item under a point, or -1.
int IconMenuItemAt(const Fonts& fonts, const ScreenState& state, int x, int y);

}  // namespace arvos::display::gui
