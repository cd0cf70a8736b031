// The graphical display's drawing: a function of the window model's scene, the desktop, the
// fonts and the images, into a software surface the size of the Arvos screen. It draws
// nothing else, so that tests run it without a window and read the pixels back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>

#include "arvos/display/desktop_view.h"
#include "arvos/display/gui/look.h"
#include "arvos/window/bitmap.h"
#include "arvos/window/scene.h"

namespace arvos::display::gui {

struct Images {
  // The decoded bitmap of a handle given to a static control; null for none.
  std::function<const window::Bitmap*(std::uint32_t handle)> bitmap;
  SDL_Surface* titleIcon = nullptr;  // the program's icon for title bars; null: none drawn
};

// An icon being dragged: drawn with its cell's top left at (x, y), above everything of the desktop.
struct DraggedIcon {
  ObjectHandle handle = 0;  // 0: none
  int x = 0, y = 0;
  bool operator==(const DraggedIcon&) const = default;
};

// The menu of an icon's right button, with its top left at (x, y).
struct IconMenu {
  ObjectHandle handle = 0;  // 0: closed
  int x = 0, y = 0;
  bool operator==(const IconMenu&) const = default;
};

struct ScreenState {
  bool menuOpen = false;  // the active window's system menu is open
  // The first row each opened folder shows, by the folder's handle; a folder not named shows its first.
  std::map<ObjectHandle, int> folderRows;
  int screenWidth = 1024, screenHeight = 768;
  ObjectHandle selected = 0;  // the one selected icon, on the desktop or in a folder; 0: none
  DraggedIcon dragged;
  // While an icon is dragged: the folder it would land in, its window or its icon shown as the
  // target; 0 for the desktop itself.
  ObjectHandle dropTarget = 0;
  // No program's window is active: the front folder window's title bar shows it active.
  bool desktopActive = false;
  IconMenu iconMenu;

  bool operator==(const ScreenState&) const = default;
};

// Draws the screen, or only the part of it within `area`: the desktop, its opened folders, then
// the frames bottom to top.
void DrawScreen(SDL_Surface* target, const window::Scene& scene, const DesktopView& desktop, const Fonts& fonts,
                const Images& images, const ScreenState& state, const SDL_Rect* area = nullptr);

void DrawDesktop(SDL_Surface* target, const DesktopView& desktop, const Fonts& fonts, const ScreenState& state = {});
// What lies above every window: the icon being dragged and the icon menu.
void DrawDesktopAbove(SDL_Surface* target, const DesktopView& desktop, const Fonts& fonts, const ScreenState& state);
// The first row an opened folder shows, kept within its rows.
int FolderFirstRow(const ScreenState& state, const Fonts& fonts, int index, const OpenFolder& folder);
void DrawControl(SDL_Surface* target, const SDL_Rect& rect, const window::Window& control, bool focused,
                 const Fonts& fonts, const Images& images);

// How many lines of a wrapped text of `lines` lines a static control `height` pixels high
// shows, and how far apart (`spacing`).
int LinesShown(const Fonts& fonts, int height, int lines, int* spacing);

// The first character of an entry field that its inside shows, so that its caret is in view.
std::size_t FieldFirstShown(const Fonts& fonts, const window::Window& field, int innerWidth);
// The character of an entry field nearest to a click at screen x, counted from 0 (the text's
// length past its end).
std::size_t FieldCharacterAt(const Fonts& fonts, const window::Window& field, const SDL_Rect& control, int x);

}  // namespace arvos::display::gui
