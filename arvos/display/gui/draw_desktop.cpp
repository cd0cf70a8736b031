// The desktop: its objects as icons in a column from the top left, and each opened folder as a
// window of icons above them.
#include <algorithm>

#include "arvos/display/gui/icons.h"
#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {
namespace {

// An icon in its cell: the picture centred at the top, the title wrapped beneath it in as many
// lines as the cell holds, drawn within the cell so that it never runs into the next row.
void DrawIcon(SDL_Surface* s, const SDL_Rect& cell, const DesktopIcon& icon, const Fonts& fonts, SDL_Color text) {
  DrawIconPicture(s, cell.x + (cell.w - kIconSize) / 2, cell.y + 2, icon);
  auto lines = WrapPixels(fonts.text, icon.title, cell.w - 4);
  Clip clip(s, cell);
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(IconTitleLines(fonts, cell)); ++i) {
    int w = TextWidth(fonts.text, lines[i]);
    DrawText(s, fonts.text, cell.x + (cell.w - w) / 2, cell.y + kIconSize + 4 + static_cast<int>(i) * fonts.lineHeight,
             lines[i], text, false);
  }
}

void DrawArrow(SDL_Surface* s, const SDL_Rect& button, bool up) {
  Fill(s, button, colour::kFace);
  Raised(s, button);
  int cx = button.x + button.w / 2, cy = button.y + button.h / 2;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    Fill(s, {cx - i, y, 2 * i + 1, 1}, colour::kDark);
  }
}

void DrawScrollBar(SDL_Surface* s, const Fonts& fonts, const SDL_Rect& outer, std::size_t items, int firstRow) {
  Fill(s, FolderScrollBar(fonts, outer), {0xE0, 0xE0, 0xE0, 0xFF});
  DrawArrow(s, FolderScrollUp(fonts, outer), true);
  DrawArrow(s, FolderScrollDown(fonts, outer), false);
  SDL_Rect thumb = FolderScrollThumb(fonts, outer, items, firstRow);
  Fill(s, thumb, colour::kFace);
  Raised(s, thumb);
}

void DrawFolder(SDL_Surface* s, int index, const OpenFolder& folder, const Fonts& fonts, int firstRow) {
  SDL_Rect outer = FolderRect(index);
  Fill(s, outer, colour::kFace);
  Raised(s, outer);
  SDL_Rect title = FolderTitleRect(fonts, outer);
  Fill(s, title, colour::kInactiveTitle);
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
      SDL_Rect cell = FolderIconCell(fonts, outer, static_cast<int>(i), firstRow);
      if (SDL_HasIntersection(&cell, &cells)) DrawIcon(s, cell, folder.items[i], fonts, colour::kText);
    }
  }
  if (FolderLastFirstRow(fonts, outer, folder.items.size()) > 0) DrawScrollBar(s, fonts, outer, folder.items.size(), firstRow);
}

}  // namespace

int FolderFirstRow(const ScreenState& state, const Fonts& fonts, int index, const OpenFolder& folder) {
  auto it = state.folderRows.find(folder.handle);
  return ClampFolderRow(fonts, FolderRect(index), folder.items.size(), it == state.folderRows.end() ? 0 : it->second);
}

void DrawDesktop(SDL_Surface* s, const DesktopView& desktop, const Fonts& fonts, const ScreenState& state) {
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, colour::kDesktop.r, colour::kDesktop.g, colour::kDesktop.b));
  for (std::size_t i = 0; i < desktop.icons.size(); ++i)
    DrawIcon(s, DesktopIconCell(static_cast<int>(i)), desktop.icons[i], fonts, colour::kTitleText);
  for (std::size_t i = 0; i < desktop.folders.size(); ++i) {
    int index = static_cast<int>(i);
    DrawFolder(s, index, desktop.folders[i], fonts, FolderFirstRow(state, fonts, index, desktop.folders[i]));
  }
}

}  // namespace arvos::display::gui
