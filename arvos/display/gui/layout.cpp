/*
 * Works out, in screen pixels, where windows, controls, desktop icons and folder windows lie, from
 * a window's geometry, the font's line height and fixed margins. Nothing is stored: smaller
 * rectangles are derived from larger ones, a folder's title giving its inside, and the inside its
 * cells and scroll bar. Drawing and click handling call the same functions, so a changed margin
 * moves the picture and the place that answers the mouse together.
 */
#include "arvos/display/gui/look.h"

#include <algorithm>

namespace arvos::display::gui {

// The index's low three bits add blue (1), green (2) and red (4), at half strength below 8 and
// full strength above: 5 is dark magenta, 13 bright magenta. The greys break the pattern: 7 is the
// lighter one, 8 the darker.
const SDL_Color kStandardColours[16] = {
    {0, 0, 0, 255},       {0, 0, 0x80, 255},    {0, 0x80, 0, 255},       {0, 0x80, 0x80, 255},
    {0x80, 0, 0, 255},    {0x80, 0, 0x80, 255}, {0x80, 0x80, 0, 255},    {0xC0, 0xC0, 0xC0, 255},
    {0x80, 0x80, 0x80, 255}, {0, 0, 0xFF, 255}, {0, 0xFF, 0, 255},       {0, 0xFF, 0xFF, 255},
    {0xFF, 0, 0, 255},    {0xFF, 0, 0xFF, 255}, {0xFF, 0xFF, 0, 255},    {0xFF, 0xFF, 0xFF, 255}};

int TitleHeight(const Fonts& fonts) { return fonts.lineHeight + kTitleMargin; }

// Scene heights count up from the bottom of the screen, SDL's down from the top. On a screen 600
// high, a frame with y 100 and cy 200 has its top at 600 - 300 = 300.
SDL_Rect ClientRect(const window::Scene& scene, const window::Window& frame) {
  return {frame.x, static_cast<int>(scene.screenHeight) - (frame.y + frame.cy), frame.cx, frame.cy};
}

// The title bar is added above the client area, which itself stays put whether the frame has one
// or not.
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

// A control's y also counts up from the frame's lower edge, so it is flipped within the frame;
// HandleClick makes the opposite conversion for a click.
SDL_Rect ControlRect(const SDL_Rect& client, const window::Window& frame, const window::Window& control) {
  return {client.x + control.x, client.y + frame.cy - (control.y + control.cy), control.cx, control.cy};
}

// An image larger than the control gets a negative offset and overhangs it on both sides, so it
// needs clipping when drawn.
SDL_Rect ImageRect(const SDL_Rect& control, int width, int height) {
  return {control.x + (control.w - width) / 2, control.y + (control.h - height) / 2, width, height};
}

SDL_Rect DesktopIconCell(int index) { return {8, 8 + index * kIconCellHeight, kIconCellWidth, kIconCellHeight}; }

int IconTitleLines(const Fonts& fonts, const SDL_Rect& cell) {
  return std::max(1, (cell.h - kIconTitleTop) / fonts.lineHeight);
}

SDL_Rect FolderRect(int index) { return {140 + 36 * index, 48 + 36 * index, 420, 300}; }

SDL_Rect FolderTitleRect(const Fonts& fonts, const SDL_Rect& folder) {
  return {folder.x + kBorder, folder.y + kBorder, folder.w - 2 * kBorder, TitleHeight(fonts)};
}

SDL_Rect FolderCloseRect(const Fonts& fonts, const SDL_Rect& folder) {
  SDL_Rect title = FolderTitleRect(fonts, folder);
  return {title.x + title.w - title.h + 2, title.y + 2, title.h - 4, title.h - 4};
}

// The height is what remains between the title's lower edge and the bottom border.
SDL_Rect FolderInside(const Fonts& fonts, const SDL_Rect& folder) {
  SDL_Rect title = FolderTitleRect(fonts, folder);
  return {folder.x + kBorder, title.y + title.h, folder.w - 2 * kBorder, folder.y + folder.h - kBorder - title.y - title.h};
}

int FolderCellHeight(const Fonts& fonts) { return kIconTitleTop + kFolderTitleLines * fonts.lineHeight + 4; }

// The cells leave the scroll bar's place free whether it is drawn or not, so that the items do
// not move when a folder begins to scroll.
int FolderPerRow(const Fonts& fonts, const SDL_Rect& folder) {
  // At least one column, however narrow the folder, since RowCount and FolderIconCell divide by
  // this.
  return std::max(1, (FolderInside(fonts, folder).w - 4 - kScrollBarWidth) / kFolderCellWidth);
}

namespace {
constexpr int kCellsTop = 2;  // the gap above the first row, between the frame's edge and the cells
// Rounds up, so a part-filled row counts: 7 items at 3 per row give (7 + 2) / 3 = 3 rows, and no
// items give 0.
int RowCount(const Fonts& fonts, const SDL_Rect& folder, std::size_t items) {
  int perRow = FolderPerRow(fonts, folder);
  return static_cast<int>((items + static_cast<std::size_t>(perRow) - 1) / static_cast<std::size_t>(perRow));
}
}  // namespace

// Counts only rows that fit whole, so that the last row can be scrolled fully into view: 10 rows
// with 4 fitting give 6. Zero means that nothing scrolls, and DrawFolder then leaves out the
// scroll bar.
int FolderLastFirstRow(const Fonts& fonts, const SDL_Rect& folder, std::size_t items) {
  int shown = std::max(1, (FolderInside(fonts, folder).h - kCellsTop - 2) / FolderCellHeight(fonts));
  return std::max(0, RowCount(fonts, folder, items) - shown);
}

int ClampFolderRow(const Fonts& fonts, const SDL_Rect& folder, std::size_t items, int firstRow) {
  return std::clamp(firstRow, 0, FolderLastFirstRow(fonts, folder, items));
}

// Rows scrolled away get cells above the inside, which the caller must clip or skip. With 3 per
// row and firstRow 1, index 7 lands in column 1 of the second visible row.
SDL_Rect FolderIconCell(const Fonts& fonts, const SDL_Rect& folder, int index, int firstRow) {
  SDL_Rect inside = FolderInside(fonts, folder);
  int perRow = FolderPerRow(fonts, folder), height = FolderCellHeight(fonts);
  return {inside.x + 2 + (index % perRow) * kFolderCellWidth, inside.y + kCellsTop + (index / perRow - firstRow) * height,
          kFolderCellWidth, height};
}

SDL_Rect FolderScrollBar(const Fonts& fonts, const SDL_Rect& folder) {
  SDL_Rect inside = FolderInside(fonts, folder);
  return {inside.x + inside.w - 2 - kScrollBarWidth, inside.y + 2, kScrollBarWidth, inside.h - 4};
}

SDL_Rect FolderScrollUp(const Fonts& fonts, const SDL_Rect& folder) {
  SDL_Rect bar = FolderScrollBar(fonts, folder);
  return {bar.x, bar.y, bar.w, kScrollBarWidth};
}

SDL_Rect FolderScrollDown(const Fonts& fonts, const SDL_Rect& folder) {
  SDL_Rect bar = FolderScrollBar(fonts, folder);
  return {bar.x, bar.y + bar.h - kScrollBarWidth, bar.w, kScrollBarWidth};
}

// The thumb's length is the share of the rows shown, its place the share scrolled away.
SDL_Rect FolderScrollThumb(const Fonts& fonts, const SDL_Rect& folder, std::size_t items, int firstRow) {
  SDL_Rect bar = FolderScrollBar(fonts, folder);
  // An empty folder counts as one row, which keeps the division for the length below from being by
  // zero.
  int track = bar.h - 2 * kScrollBarWidth, rows = std::max(1, RowCount(fonts, folder, items));
  int last = FolderLastFirstRow(fonts, folder, items), shown = rows - last;
  int length = std::max(8, track * shown / rows);
  // With a track of 200, 10 rows and last 6, the thumb is 200 * 4 / 10 = 80 long; firstRow 3 puts
  // it at 120 * 3 / 6 = 60, and firstRow 6 at 120, touching the down button.
  int offset = last > 0 ? (track - length) * std::clamp(firstRow, 0, last) / last : 0;
  return {bar.x, bar.y + kScrollBarWidth + offset, bar.w, length};
}

// The right and lower edges are outside, so a point on the border between two adjoining rectangles
// belongs to one of them, and an empty rectangle holds nothing.
bool Holds(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace arvos::display::gui
