/*
 * Turns kept places into rectangles on the screen, and points on the screen back into parts, icons
 * and kept places. Nothing is stored here: each result is worked out anew from the arguments, so a
 * caller must pass the same view, state and scroll row to get matching answers. HitDesktop tests a
 * point against the rectangles the placing functions give, DropAt builds on its hit, and
 * IconPlaceAt turns the drop point into a place that DesktopIconRect or FolderItemRect can turn
 * back into a cell.
 */
#include "arvos/display/gui/desktop_layout.h"

#include <algorithm>

#include "arvos/display/gui/paint.h"

namespace arvos::display::gui {
namespace {

// The least width; IconMenuRect widens it for longer rows.
constexpr int kIconMenuWidth = 110;
constexpr int kCellsTop = 2;  // as the grid leaves above its first row


// Within [low, high], or at low where the range is empty.
int Within(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

Place ClampFolderPlace(const Place& window, int screenWidth, int screenHeight) {
  Place p = window;
  // The size is settled before the position, whose range depends on it: on a screen 640 wide, x
  // 600 and w 100 become w 200, then x 440. On a screen narrower than the minimum the window takes
  // the screen's width.
  p.w = Within(p.w, std::min(kFolderMinWidth, screenWidth), screenWidth);
  p.h = Within(p.h, std::min(kFolderMinHeight, screenHeight), screenHeight);
  p.x = Within(p.x, 0, screenWidth - p.w);
  p.y = Within(p.y, 0, screenHeight - p.h);
  return p;
}

SDL_Rect FolderWindowRect(const ScreenState& state, int index, const OpenFolder& folder) {
  if (!folder.window.set) return FolderRect(index);
  Place p = ClampFolderPlace(folder.window, state.screenWidth, state.screenHeight);
  return {p.x, p.y, p.w, p.h};
}

SDL_Rect DesktopIconRect(const ScreenState& state, int index, const DesktopIcon& icon) {
  if (!icon.place.set) return DesktopIconCell(index);
  return {Within(icon.place.x, 0, state.screenWidth - kIconCellWidth),
          Within(icon.place.y, 0, state.screenHeight - kIconCellHeight), kIconCellWidth, kIconCellHeight};
}

SDL_Rect FolderItemRect(const Fonts& fonts, const SDL_Rect& outer, int index, const DesktopIcon& item, int firstRow) {
  if (!item.place.set) return FolderIconCell(fonts, outer, index, firstRow);
  SDL_Rect inside = FolderInside(fonts, outer);
  int height = FolderCellHeight(fonts);
  int right = inside.w - kScrollBarWidth - 2 - kFolderCellWidth;
  // No lower limit on y: a folder scrolls down to its items, whereas sideways it can't, so only x
  // is held within the width left of the scroll bar.
  return {inside.x + Within(item.place.x, 0, right), inside.y + std::max(0, item.place.y) - firstRow * height,
          kFolderCellWidth, height};
}

std::size_t FolderSlots(const Fonts& fonts, const SDL_Rect& outer, const OpenFolder& folder) {
  std::size_t slots = folder.items.size();
  std::size_t perRow = static_cast<std::size_t>(FolderPerRow(fonts, outer));
  int height = FolderCellHeight(fonts);
  for (const DesktopIcon& item : folder.items) {
    if (!item.place.set) continue;
    // The rows down to the item's cell's bottom, as many as the grid would need for them.
    int bottom = std::max(0, item.place.y) + height - kCellsTop;
    // Rounded up, so a row partly covered counts whole. With cells 60 high, an item at y 122 ends
    // at 180 once the top gap is taken off and needs 3 rows; at y 130 it ends at 188 and needs 4,
    // which at 3 cells a row makes 12 slots.
    std::size_t rows = static_cast<std::size_t>((bottom + height - 1) / height);
    slots = std::max(slots, rows * perRow);
  }
  return slots;
}

Place IconPlaceAt(const Fonts& fonts, const SDL_Rect* outer, int firstRow, int x, int y, int screenWidth,
                  int screenHeight) {
  if (!outer)
    return {true, Within(x, 0, screenWidth - kIconCellWidth), Within(y, 0, screenHeight - kIconCellHeight), 0, 0};
  SDL_Rect inside = FolderInside(fonts, *outer);
  int right = inside.w - kScrollBarWidth - 2 - kFolderCellWidth;
  // The reverse of FolderItemRect: the rows scrolled away are added back. With cells 60 high and
  // firstRow 2, a drop 30 below the area's top is kept as 150 and drawn at 150 - 120 = 30 again.
  return {true, Within(x - inside.x, 0, right), std::max(0, y - inside.y + firstRow * FolderCellHeight(fonts)), 0, 0};
}

DesktopHit HitDesktop(const DesktopView& view, const ScreenState& state, const Fonts& fonts, int x, int y) {
  DesktopHit hit;
  // Backwards, since later folders lie on top; the first that holds the point ends the search, so
  // nothing beneath it is hit.
  for (int i = static_cast<int>(view.folders.size()) - 1; i >= 0; --i) {
    const OpenFolder& folder = view.folders[static_cast<std::size_t>(i)];
    SDL_Rect outer = FolderWindowRect(state, i, folder);
    if (!Holds(outer, x, y)) continue;
    hit.folder = i;
    if (x >= outer.x + outer.w - kResizeGrip) hit.edges |= kEdgeRight;
    if (y >= outer.y + outer.h - kResizeGrip) hit.edges |= kEdgeBottom;
    SDL_Rect inside = FolderInside(fonts, outer);
    int first = FolderFirstRow(state, fonts, i, folder);
    // The grip wins over the close box, title and scroll bar where they overlap; in the bottom
    // right corner both edges are set.
    if (hit.edges != kEdgeNone) hit.part = FolderPart::kFrame;
    else if (Holds(FolderCloseRect(fonts, outer), x, y)) hit.part = FolderPart::kClose;
    else if (Holds(FolderTitleRect(fonts, outer), x, y)) hit.part = FolderPart::kTitle;
    else if (FolderLastFirstRow(fonts, outer, FolderSlots(fonts, outer, folder)) > 0 &&
             Holds(FolderScrollBar(fonts, outer), x, y))
      hit.part = FolderPart::kScrollBar;
    else if (Holds(inside, x, y)) hit.part = FolderPart::kInside;
    else hit.part = FolderPart::kFrame;
    // Cells scrolled partly out of the white area still have rectangles there, so icons are looked
    // for only inside it.
    if (hit.part != FolderPart::kInside) return hit;
    // The last drawn is the one seen, where placed cells overlap.
    for (int k = static_cast<int>(folder.items.size()) - 1; k >= 0; --k)
      if (Holds(FolderItemRect(fonts, outer, k, folder.items[static_cast<std::size_t>(k)], first), x, y)) {
        hit.icon = k;
        break;
      }
    return hit;
  }
  for (int k = static_cast<int>(view.icons.size()) - 1; k >= 0; --k)
    if (Holds(DesktopIconRect(state, k, view.icons[static_cast<std::size_t>(k)]), x, y)) {
      hit.icon = k;
      break;
    }
  return hit;
}

DropTarget DropAt(const DesktopView& view, const ScreenState& state, const Fonts& fonts, ObjectHandle dragged, int px,
                  int py, int x, int y) {
  DesktopHit hit = HitDesktop(view, state, fonts, px, py);
  const DesktopIcon* under = nullptr;
  if (hit.icon >= 0)
    under = hit.folder >= 0 ? &view.folders[static_cast<std::size_t>(hit.folder)].items[static_cast<std::size_t>(hit.icon)]
                            : &view.icons[static_cast<std::size_t>(hit.icon)];
  // The pointer picks the target, while the cell's top left gives the place. A folder's icon
  // dropped over its own cell falls through and is merely moved.
  if (under && under->isFolder && under->handle != dragged) return {under->handle, {}};
  if (hit.folder < 0)
    return {0, IconPlaceAt(fonts, nullptr, 0, x, y, state.screenWidth, state.screenHeight)};
  const OpenFolder& folder = view.folders[static_cast<std::size_t>(hit.folder)];
  if (hit.part != FolderPart::kInside) return {folder.handle, {}};
  SDL_Rect outer = FolderWindowRect(state, hit.folder, folder);
  int first = FolderFirstRow(state, fonts, hit.folder, folder);
  return {folder.handle, IconPlaceAt(fonts, &outer, first, x, y, state.screenWidth, state.screenHeight)};
}

SDL_Rect IconMenuRect(const Fonts& fonts, const ScreenState& state) {
  // Each row has 6 pixels beyond its text line, and the menu 3 above and below them all: two rows
  // at line height 14 make 2 * 20 + 6 = 46. IconMenuItemRect must keep to the same sums.
  int h = static_cast<int>(state.iconMenu.rows.size()) * (fonts.lineHeight + 6) + 6, w = kIconMenuWidth;
  for (const DesktopMenuRow& row : state.iconMenu.rows)
    w = std::max(w, kIconMenuTextLeft + TextWidth(fonts.text, row.text) + 20);
  return {Within(state.iconMenu.x, 0, state.screenWidth - w), Within(state.iconMenu.y, 0, state.screenHeight - h), w, h};
}

SDL_Rect IconMenuItemRect(const Fonts& fonts, const ScreenState& state, int item) {
  SDL_Rect menu = IconMenuRect(fonts, state);
  return {menu.x + 3, menu.y + 3 + item * (fonts.lineHeight + 6), menu.w - 6, fonts.lineHeight + 6};
}

int IconMenuItemAt(const Fonts& fonts, const ScreenState& state, int x, int y) {
  // A zero handle means that no menu is open, whatever rows the state holds.
  if (!state.iconMenu.handle) return -1;
  for (int i = 0; i < static_cast<int>(state.iconMenu.rows.size()); ++i)
    if (Holds(IconMenuItemRect(fonts, state, i), x, y)) return i;
  return -1;
}

}  // namespace arvos::display::gui
