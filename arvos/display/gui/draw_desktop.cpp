// The desktop: its objects as icons, in a column from the top left or where a person left them,
// and each opened folder as a window of icons above them; the selected icon highlighted.
#include <algorithm>

#include "arvos/display/gui/desktop_layout.h"
#include "arvos/display/gui/icons.h"
#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {
namespace {

// An icon in its cell: the picture centred at the top, the title wrapped beneath it in as many
// lines as the cell holds, drawn within the cell so that it never runs into the next row. A
// selected icon's picture is framed and its title shown on the selection's colour.
void DrawIcon(SDL_Surface* s, const SDL_Rect& cell, const DesktopIcon& icon, const Fonts& fonts, SDL_Color text,
              bool selected) {
  // The picture starts 2 below the cell's top, which leaves room for the selection frame around it
  // inside the cell.
  int px = cell.x + (cell.w - kIconSize) / 2;
  DrawIconPicture(s, px, cell.y + 2, icon);
  if (selected) Outline(s, {px - 2, cell.y, kIconSize + 4, kIconSize + 4}, colour::kSelection);
  // The 4 pixels held back are the 2 on each side that the selection's colour adds around a line.
  auto lines = WrapPixels(fonts.text, icon.title, cell.w - 4);
  Clip clip(s, cell);
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(IconTitleLines(fonts, cell)); ++i) {
    int w = TextWidth(fonts.text, lines[i]);
    int x = cell.x + (cell.w - w) / 2, y = cell.y + kIconSize + 4 + static_cast<int>(i) * fonts.lineHeight;
    if (selected) Fill(s, {x - 2, y, w + 4, fonts.lineHeight}, colour::kSelection);
    // The title is drawn as typed: a "~" in it is a character, not a mark.
    DrawText(s, fonts.text, x, y, lines[i], selected ? colour::kTitleText : text, false);
  }
}

// The arrow is four rows, 1, 3, 5 and 7 pixels wide, growing from the tip. With cy 20, the up
// arrow's tip is at y 18 and its base at 21; the down arrow fills the same rows in reverse.
void DrawArrow(SDL_Surface* s, const SDL_Rect& button, bool up) {
  Fill(s, button, colour::kFace);
  Raised(s, button);
  int cx = button.x + button.w / 2, cy = button.y + button.h / 2;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    Fill(s, {cx - i, y, 2 * i + 1, 1}, colour::kDark);
  }
}

// The track is filled first, since the buttons and thumb are painted over it. The slots and
// firstRow passed in must be those the items were laid out with, or the thumb would not match the
// rows in view.
void DrawScrollBar(SDL_Surface* s, const Fonts& fonts, const SDL_Rect& outer, std::size_t slots, int firstRow) {
  Fill(s, FolderScrollBar(fonts, outer), {0xE0, 0xE0, 0xE0, 0xFF});
  DrawArrow(s, FolderScrollUp(fonts, outer), true);
  DrawArrow(s, FolderScrollDown(fonts, outer), false);
  SDL_Rect thumb = FolderScrollThumb(fonts, outer, slots, firstRow);
  Fill(s, thumb, colour::kFace);
  Raised(s, thumb);
}

// The grip at the lower right corner, where the window is sized: three diagonal strokes.
void DrawGrip(SDL_Surface* s, const SDL_Rect& outer) {
  // Each stroke runs down to the left: the one of 4 goes from (right, bottom - 4) to (right - 3,
  // bottom - 1). The inset of 2 holds the strokes off the window's outermost pixels.
  int right = outer.x + outer.w - 2, bottom = outer.y + outer.h - 2;
  for (int stroke = 4; stroke <= 12; stroke += 4)
    for (int i = 0; i < stroke; ++i) PutPixel(s, right - i, bottom - stroke + i, colour::kShadow);
}

// A frame of the active title's colour just inside `r`: where a dragged icon would land.
void DrawTargetFrame(SDL_Surface* s, const SDL_Rect& r) {
  constexpr int kWidth = 2;
  Fill(s, {r.x, r.y, r.w, kWidth}, colour::kActiveTitle);
  Fill(s, {r.x, r.y + r.h - kWidth, r.w, kWidth}, colour::kActiveTitle);
  Fill(s, {r.x, r.y, kWidth, r.h}, colour::kActiveTitle);
  Fill(s, {r.x + r.w - kWidth, r.y, kWidth, r.h}, colour::kActiveTitle);
}

// `front`: the topmost folder window while the desktop has the keys, whose title shows it.
void DrawFolder(SDL_Surface* s, const SDL_Rect& outer, const OpenFolder& folder, const Fonts& fonts, int firstRow,
                const ScreenState& state, bool front) {
  const ObjectHandle selected = state.selected;
  Fill(s, outer, colour::kFace);
  Raised(s, outer);
  SDL_Rect title = FolderTitleRect(fonts, outer);
  Fill(s, title, front ? colour::kActiveTitle : colour::kInactiveTitle);
  SDL_Rect close = FolderCloseRect(fonts, outer);
  {
    Clip clip(s, {title.x, title.y, close.x - title.x, title.h});
    DrawText(s, fonts.bold, title.x + 4, title.y + (title.h - fonts.lineHeight) / 2, folder.title, colour::kTitleText,
             false);
  }
  Fill(s, close, colour::kFace);
  Raised(s, close);
  for (int i = 3; i < close.w - 3; ++i) {  // the close box's cross
    PutPixel(s, close.x + i, close.y + i, colour::kDark);
    PutPixel(s, close.x + close.w - 1 - i, close.y + i, colour::kDark);
  }
  SDL_Rect inside = FolderInside(fonts, outer);
  Fill(s, inside, colour::kField);
  Sunken(s, inside);
  SDL_Rect cells{inside.x + 2, inside.y + 2, inside.w - 4, inside.h - 4};
  {
    Clip clip(s, cells);
    for (std::size_t i = 0; i < folder.items.size(); ++i) {
      SDL_Rect cell = FolderItemRect(fonts, outer, static_cast<int>(i), folder.items[i], firstRow);
      const ObjectHandle item = folder.items[i].handle;
      if (SDL_HasIntersection(&cell, &cells))
        DrawIcon(s, cell, folder.items[i], fonts, colour::kText, item == selected || item == state.dropTarget);
    }
  }
  if (state.dropTarget == folder.handle) DrawTargetFrame(s, inside);
  std::size_t slots = FolderSlots(fonts, outer, folder);
  if (FolderLastFirstRow(fonts, outer, slots) > 0) DrawScrollBar(s, fonts, outer, slots, firstRow);
  DrawGrip(s, outer);
}

// Searches the desktop first, then the open folders, and returns the first match. The pointer
// refers into the view, so it lasts no longer than the view's vectors stay unchanged; null means
// the handle is in neither.
const DesktopIcon* IconOf(const DesktopView& desktop, ObjectHandle handle) {
  for (const DesktopIcon& icon : desktop.icons)
    if (icon.handle == handle) return &icon;
  for (const OpenFolder& folder : desktop.folders)
    for (const DesktopIcon& item : folder.items)
      if (item.handle == handle) return &item;
  return nullptr;
}

// Each row's letter underlined before its text, as the terminal shows them; the chosen row on
// the selection's colour.
void DrawIconMenu(SDL_Surface* s, const Fonts& fonts, const ScreenState& state) {
  SDL_Rect menu = IconMenuRect(fonts, state);
  Fill(s, menu, colour::kFace);
  Raised(s, menu);
  const std::vector<DesktopMenuRow>& rows = state.iconMenu.rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SDL_Rect item = IconMenuItemRect(fonts, state, static_cast<int>(i));
    bool chosen = i == state.iconMenu.chosen;
    if (chosen) Fill(s, item, colour::kSelection);
    SDL_Color text = chosen ? colour::kTitleText : colour::kText;
    Clip clip(s, item);
    if (rows[i].letter) DrawText(s, fonts.text, item.x + 8, item.y + 3, std::string("~") + rows[i].letter, text, true);
    DrawText(s, fonts.text, item.x + kIconMenuTextLeft, item.y + 3, rows[i].text, text, false);
  }
}

}  // namespace

// Scroll rows are kept by folder handle, so they follow a folder when its index changes; a folder
// without an entry starts at row 0. The kept row is limited on every read and not written back, so
// a window that grew or lost items still gets a valid row. HitDesktop and DropAt use the same
// result.
int FolderFirstRow(const ScreenState& state, const Fonts& fonts, int index, const OpenFolder& folder) {
  auto it = state.folderRows.find(folder.handle);
  SDL_Rect outer = FolderWindowRect(state, index, folder);
  return ClampFolderRow(fonts, outer, FolderSlots(fonts, outer, folder), it == state.folderRows.end() ? 0 : it->second);
}

void DrawDesktop(SDL_Surface* s, const DesktopView& desktop, const Fonts& fonts, const ScreenState& state) {
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, colour::kDesktop.r, colour::kDesktop.g, colour::kDesktop.b));
  for (std::size_t i = 0; i < desktop.icons.size(); ++i) {
    const ObjectHandle icon = desktop.icons[i].handle;
    DrawIcon(s, DesktopIconRect(state, static_cast<int>(i), desktop.icons[i]), desktop.icons[i], fonts,
             colour::kTitleText, icon == state.selected || icon == state.dropTarget);
  }
  for (std::size_t i = 0; i < desktop.folders.size(); ++i) {
    int index = static_cast<int>(i);
    const bool front = state.desktopActive && i + 1 == desktop.folders.size();
    DrawFolder(s, FolderWindowRect(state, index, desktop.folders[i]), desktop.folders[i], fonts,
               FolderFirstRow(state, fonts, index, desktop.folders[i]), state, front);
  }
}

// Paints no background, so what the surface already holds stays visible around the dragged icon
// and the menu. A handle of 0 means no drag or no menu, and a dragged object that has left the
// view is skipped. The icon takes a desktop cell's size even when it comes from a folder, and the
// menu goes last, over it.
void DrawDesktopAbove(SDL_Surface* s, const DesktopView& desktop, const Fonts& fonts, const ScreenState& state) {
  if (state.dragged.handle)
    if (const DesktopIcon* icon = IconOf(desktop, state.dragged.handle))
      DrawIcon(s, {state.dragged.x, state.dragged.y, kIconCellWidth, kIconCellHeight}, *icon, fonts, colour::kText, true);
  if (state.iconMenu.handle) DrawIconMenu(s, fonts, state);
}

}  // namespace arvos::display::gui
