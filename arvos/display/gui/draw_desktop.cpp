// The desktop: its objects as icons in a column from the top left, and each opened folder as a
// window of icons above them.
#include <algorithm>

#include "arvos/display/gui/icons.h"
#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {
namespace {

// An icon in its cell: the picture centred at the top, the title wrapped beneath it in two lines
// at most.
void DrawIcon(SDL_Surface* s, const SDL_Rect& cell, const DesktopIcon& icon, const Fonts& fonts, SDL_Color text) {
  DrawIconPicture(s, cell.x + (cell.w - kIconSize) / 2, cell.y + 2, icon);
  auto lines = WrapPixels(fonts.text, icon.title, cell.w - 4);
  SDL_Rect clip{cell.x, cell.y, cell.w, cell.h};
  SDL_Rect outer;
  SDL_GetClipRect(s, &outer);
  SDL_Rect both;
  SDL_IntersectRect(&clip, &outer, &both);
  SDL_SetClipRect(s, &both);
  for (std::size_t i = 0; i < lines.size() && i < 2; ++i) {
    int w = TextWidth(fonts.text, lines[i]);
    DrawText(s, fonts.text, cell.x + (cell.w - w) / 2, cell.y + kIconSize + 4 + static_cast<int>(i) * fonts.lineHeight,
             lines[i], text, false);
  }
  SDL_SetClipRect(s, &outer);
}

void DrawFolder(SDL_Surface* s, int index, const OpenFolder& folder, const Fonts& fonts) {
  SDL_Rect outer = FolderRect(index);
  Fill(s, outer, colour::kFace);
  Raised(s, outer);
  SDL_Rect title = FolderTitleRect(fonts, outer);
  Fill(s, title, colour::kInactiveTitle);
  SDL_Rect close = FolderCloseRect(fonts, outer);
  SDL_Rect titleClip{title.x, title.y, close.x - title.x, title.h};
  SDL_SetClipRect(s, &titleClip);
  DrawText(s, fonts.bold, title.x + 4, title.y + (title.h - fonts.lineHeight) / 2, folder.title, colour::kTitleText,
           false);
  SDL_SetClipRect(s, nullptr);
  Fill(s, close, colour::kFace);
  Raised(s, close);
  for (int i = 3; i < close.w - 3; ++i) {  // the close box's cross
    PutPixel(s, close.x + i, close.y + i, colour::kDark);
    PutPixel(s, close.x + close.w - 1 - i, close.y + i, colour::kDark);
  }
  SDL_Rect inside{outer.x + kBorder, title.y + title.h, outer.w - 2 * kBorder, outer.y + outer.h - kBorder - title.y - title.h};
  Fill(s, inside, colour::kField);
  Sunken(s, inside);
  SDL_SetClipRect(s, &inside);
  for (std::size_t i = 0; i < folder.items.size(); ++i)
    DrawIcon(s, FolderIconCell(fonts, outer, static_cast<int>(i)), folder.items[i], fonts, colour::kText);
  SDL_SetClipRect(s, nullptr);
}

}  // namespace

void DrawDesktop(SDL_Surface* s, const DesktopView& desktop, const Fonts& fonts) {
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, colour::kDesktop.r, colour::kDesktop.g, colour::kDesktop.b));
  for (std::size_t i = 0; i < desktop.icons.size(); ++i)
    DrawIcon(s, DesktopIconCell(static_cast<int>(i)), desktop.icons[i], fonts, colour::kTitleText);
  for (std::size_t i = 0; i < desktop.folders.size(); ++i) DrawFolder(s, static_cast<int>(i), desktop.folders[i], fonts);
}

}  // namespace arvos::display::gui
