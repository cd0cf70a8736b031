#include "arvos/display/gui/look.h"

#include <algorithm>

namespace arvos::display::gui {

const SDL_Color kStandardColours[16] = {
    {0, 0, 0, 255},       {0, 0, 0x80, 255},    {0, 0x80, 0, 255},       {0, 0x80, 0x80, 255},
    {0x80, 0, 0, 255},    {0x80, 0, 0x80, 255}, {0x80, 0x80, 0, 255},    {0xC0, 0xC0, 0xC0, 255},
    {0x80, 0x80, 0x80, 255}, {0, 0, 0xFF, 255}, {0, 0xFF, 0, 255},       {0, 0xFF, 0xFF, 255},
    {0xFF, 0, 0, 255},    {0xFF, 0, 0xFF, 255}, {0xFF, 0xFF, 0, 255},    {0xFF, 0xFF, 0xFF, 255}};

int TitleHeight(const Fonts& fonts) { return fonts.lineHeight + kTitleMargin; }

SDL_Rect ClientRect(const window::Scene& scene, const window::Window& frame) {
  return {frame.x, static_cast<int>(scene.screenHeight) - (frame.y + frame.cy), frame.cx, frame.cy};
}

SDL_Rect OuterRect(const Fonts& fonts, const SDL_Rect& client, const window::Window& frame) {
  int title = frame.frameFlags & window::kFrameTitleBar ? TitleHeight(fonts) : 0;
  return {client.x - kBorder, client.y - kBorder - title, client.w + 2 * kBorder, client.h + 2 * kBorder + title};
}

SDL_Rect TitleRect(const Fonts& fonts, const SDL_Rect& client) {
  return {client.x, client.y - TitleHeight(fonts), client.w, TitleHeight(fonts)};
}

SDL_Rect MenuBoxRect(const Fonts& fonts, const SDL_Rect& client) {
  SDL_Rect title = TitleRect(fonts, client);
  return {title.x, title.y, title.h, title.h};
}

SDL_Rect MenuRect(const Fonts& fonts, const SDL_Rect& client) {
  SDL_Rect box = MenuBoxRect(fonts, client);
  return {box.x, box.y + box.h, 8 * fonts.lineHeight / 2 + 16, fonts.lineHeight + 10};
}

SDL_Rect MenuItemRect(const Fonts& fonts, const SDL_Rect& client) {
  SDL_Rect menu = MenuRect(fonts, client);
  return {menu.x + 3, menu.y + 3, menu.w - 6, menu.h - 6};
}

SDL_Rect ControlRect(const SDL_Rect& client, const window::Window& frame, const window::Window& control) {
  return {client.x + control.x, client.y + frame.cy - (control.y + control.cy), control.cx, control.cy};
}

SDL_Rect ImageRect(const SDL_Rect& control, int width, int height) {
  return {control.x + (control.w - width) / 2, control.y + (control.h - height) / 2, width, height};
}

SDL_Rect FieldTextRect(const SDL_Rect& control) { return {control.x + 4, control.y + 2, control.w - 8, control.h - 4}; }

SDL_Rect DesktopIconCell(int index) { return {8, 8 + index * kIconCellHeight, kIconCellWidth, kIconCellHeight}; }

SDL_Rect FolderRect(int index) { return {140 + 36 * index, 48 + 36 * index, 420, 260}; }

SDL_Rect FolderTitleRect(const Fonts& fonts, const SDL_Rect& folder) {
  return {folder.x + kBorder, folder.y + kBorder, folder.w - 2 * kBorder, TitleHeight(fonts)};
}

SDL_Rect FolderCloseRect(const Fonts& fonts, const SDL_Rect& folder) {
  SDL_Rect title = FolderTitleRect(fonts, folder);
  return {title.x + title.w - title.h + 2, title.y + 2, title.h - 4, title.h - 4};
}

SDL_Rect FolderIconCell(const Fonts& fonts, const SDL_Rect& folder, int index) {
  SDL_Rect title = FolderTitleRect(fonts, folder);
  int perRow = std::max(1, (folder.w - 2 * kBorder) / kIconCellWidth);
  return {title.x + (index % perRow) * kIconCellWidth, title.y + title.h + 4 + (index / perRow) * kIconCellHeight,
          kIconCellWidth, kIconCellHeight};
}

bool Holds(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace arvos::display::gui
