// The graphical display's look and geometry: the classic 16-colour desktop, its fonts, and where
// each part of a window lies on the screen. Shared by the drawing and by the hit tests of input,
// so that a click lands where the thing was drawn.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

#include "arvos/display/desktop_view.h"
#include "arvos/window/scene.h"
#include "arvos/window/units.h"

namespace arvos::display::gui {

// The 16 standard colours, in the order of their numbers.
extern const SDL_Color kStandardColours[16];

namespace colour {
inline constexpr SDL_Color kDesktop{0x00, 0x80, 0x80, 0xFF};
inline constexpr SDL_Color kFace{0xC0, 0xC0, 0xC0, 0xFF};
inline constexpr SDL_Color kLight{0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr SDL_Color kShadow{0x80, 0x80, 0x80, 0xFF};
inline constexpr SDL_Color kDark{0x00, 0x00, 0x00, 0xFF};
inline constexpr SDL_Color kText{0x00, 0x00, 0x00, 0xFF};
inline constexpr SDL_Color kGreyText{0x80, 0x80, 0x80, 0xFF};
inline constexpr SDL_Color kActiveTitle{0x00, 0x00, 0x80, 0xFF};
inline constexpr SDL_Color kInactiveTitle{0x80, 0x80, 0x80, 0xFF};
inline constexpr SDL_Color kTitleText{0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr SDL_Color kInactiveTitleText{0xC0, 0xC0, 0xC0, 0xFF};
inline constexpr SDL_Color kSelection{0x00, 0x00, 0x80, 0xFF};
inline constexpr SDL_Color kField{0xFF, 0xFF, 0xFF, 0xFF};
}  // namespace colour

// The dialog font: DejaVu Sans at the smallest size whose average character (over the letters
// a-z and A-Z) is at least kMinCharWidth x kMinCharHeight pixels, so that the logo's area holds
// the logo at its stored size.
inline constexpr double kMinCharWidth = 5.4;
inline constexpr int kMinCharHeight = 16;

struct Fonts {
  TTF_Font* text = nullptr;
  TTF_Font* bold = nullptr;
  window::DialogUnits units;
  int lineHeight = 16;  // the font's own line height
  int points = 0;
  std::string file;  // the regular face's, as fontconfig found it
};

// Opens the dialog fonts; false, with the reason, when no DejaVu Sans is installed.
bool OpenFonts(Fonts* fonts, std::string* why);
void CloseFonts(Fonts* fonts);

// Frame geometry in pixels.
inline constexpr int kBorder = 4;       // the dialog border around the title bar and client area
inline constexpr int kTitleMargin = 4;  // the title bar is the line height and this

int TitleHeight(const Fonts& fonts);

// A frame's client area on the screen (the frame's pixels, y down from the screen's top).
SDL_Rect ClientRect(const window::Scene& scene, const window::Window& frame);
// The whole frame: border, title bar and client area.
SDL_Rect OuterRect(const Fonts& fonts, const SDL_Rect& client, const window::Window& frame);
SDL_Rect TitleRect(const Fonts& fonts, const SDL_Rect& client);
// The system menu's box at the title's left.
SDL_Rect MenuBoxRect(const Fonts& fonts, const SDL_Rect& client);
// The open system menu, below the box, and its one item, Close.
SDL_Rect MenuRect(const Fonts& fonts, const SDL_Rect& client);
SDL_Rect MenuItemRect(const Fonts& fonts, const SDL_Rect& client);
// A control on the screen, from its frame's client area.
SDL_Rect ControlRect(const SDL_Rect& client, const window::Window& frame, const window::Window& control);
// Where a static bitmap's image lies: centred in its control.
SDL_Rect ImageRect(const SDL_Rect& control, int width, int height);
// An entry field with a margin has its sunken frame drawn around its rectangle, which is then
// all the text's (a field is one line of the font high); one without has it inside.
inline constexpr int kFieldMargin = 3;
SDL_Rect FieldFrameRect(const SDL_Rect& control, const window::Window& field);
// The inside of an entry field, where its text is drawn.
SDL_Rect FieldTextRect(const SDL_Rect& control, const window::Window& field);
// What a control's drawing may cover: its rectangle, and a field's margin.
SDL_Rect DrawnRect(const SDL_Rect& control, const window::Window& w);

// The desktop: icons in a column from the top left; opened folders as windows of icons.
inline constexpr int kIconSize = 32;
inline constexpr int kIconCellWidth = 88;
inline constexpr int kIconCellHeight = 80;
SDL_Rect DesktopIconCell(int index);
// A cell's title: as many lines beneath the picture as the cell holds.
inline constexpr int kIconTitleTop = kIconSize + 4;
int IconTitleLines(const Fonts& fonts, const SDL_Rect& cell);

// A folder window's cells are wider than the desktop's and hold three lines of title; the rows
// that do not fit its window scroll, a row at a time, with a scroll bar at its right.
inline constexpr int kFolderCellWidth = 96;
inline constexpr int kFolderTitleLines = 3;
inline constexpr int kScrollBarWidth = 16;
SDL_Rect FolderRect(int index);          // the folder window, title bar included, where none was kept
SDL_Rect FolderTitleRect(const Fonts& fonts, const SDL_Rect& folder);
SDL_Rect FolderCloseRect(const Fonts& fonts, const SDL_Rect& folder);
SDL_Rect FolderInside(const Fonts& fonts, const SDL_Rect& folder);  // the white area of its items
int FolderCellHeight(const Fonts& fonts);
int FolderPerRow(const Fonts& fonts, const SDL_Rect& folder);
// The last row that can be the first shown: 0 when every item fits.
int FolderLastFirstRow(const Fonts& fonts, const SDL_Rect& folder, std::size_t items);
// A first row brought within 0 and the last one.
int ClampFolderRow(const Fonts& fonts, const SDL_Rect& folder, std::size_t items, int firstRow);
// An item's cell with the rows before `firstRow` scrolled away (it may lie outside the inside).
SDL_Rect FolderIconCell(const Fonts& fonts, const SDL_Rect& folder, int index, int firstRow = 0);
// The scroll bar, its arrow buttons at either end and its thumb; drawn only when rows scroll.
SDL_Rect FolderScrollBar(const Fonts& fonts, const SDL_Rect& folder);
SDL_Rect FolderScrollUp(const Fonts& fonts, const SDL_Rect& folder);
SDL_Rect FolderScrollDown(const Fonts& fonts, const SDL_Rect& folder);
SDL_Rect FolderScrollThumb(const Fonts& fonts, const SDL_Rect& folder, std::size_t items, int firstRow);

bool Holds(const SDL_Rect& r, int x, int y);

}  // namespace arvos::display::gui
