// The one key table: every key a display passes on to the window system, and how each display
// reads it.
#pragma once

#include <optional>
#include <string_view>

#include "arvos/window/messages.h"

namespace arvos::display {

// A modifier the window's library must report with a key for its row to apply.
enum KeyHeld : unsigned { kHeldNone = 0, kHeldShift = 1, kHeldCtrl = 2 };

// One row for each way a display reads a key:
//   ROW(key, name, curses, escape, sdl, held)
//   key     the window system's key (a window::Key, without its namespace)
//   name    its name in an answer's `key:NAME`; nullptr for none
//   curses  the terminal library's key code, or the byte the terminal sends; 0 for none
//   escape  the final byte of the escape sequence a terminal sends in either cursor-key mode; 0 for none
//   sdl     the window library's key code; 0 for none
//   held    the modifier the window library must report with it (a KeyHeld)
// Each display expands the columns it reads, with its own library's names in scope: a column
// left out is never looked at, so no display needs another's library. A row that needs a
// modifier comes before the rows of the same code without one.
// clang-format off
#define ARVOS_DISPLAY_KEYS(ROW)                                                         \
  ROW(kKeyBackTab,    "backtab",   KEY_BTAB,      'Z', SDLK_TAB,       kHeldShift)        \
  ROW(kKeyBackTab,    "shift+tab", 0,             0,   0,              kHeldNone)         \
  ROW(kKeyTab,        "tab",       '\t',          0,   SDLK_TAB,       kHeldNone)         \
  ROW(kKeyEnter,      "enter",     '\r',          0,   SDLK_RETURN,    kHeldNone)         \
  ROW(kKeyEnter,      nullptr,     '\n',          0,   SDLK_KP_ENTER,  kHeldNone)         \
  ROW(kKeyEnter,      nullptr,     KEY_ENTER,     0,   0,              kHeldNone)         \
  ROW(kKeyEscape,     "escape",    27,            0,   SDLK_ESCAPE,    kHeldNone)         \
  ROW(kKeyEscape,     "esc",       0,             0,   0,              kHeldNone)         \
  ROW(kKeySpace,      "space",     ' ',           0,   SDLK_SPACE,     kHeldNone)         \
  ROW(kKeyLeft,       "left",      KEY_LEFT,      'D', SDLK_LEFT,      kHeldNone)         \
  ROW(kKeyRight,      "right",     KEY_RIGHT,     'C', SDLK_RIGHT,     kHeldNone)         \
  ROW(kKeyUp,         "up",        KEY_UP,        'A', SDLK_UP,        kHeldNone)         \
  ROW(kKeyDown,       "down",      KEY_DOWN,      'B', SDLK_DOWN,      kHeldNone)         \
  ROW(kKeyHome,       "home",      KEY_HOME,      'H', SDLK_HOME,      kHeldNone)         \
  ROW(kKeyEnd,        "end",       KEY_END,       'F', SDLK_END,       kHeldNone)         \
  ROW(kKeyBackspace,  "backspace", KEY_BACKSPACE, 0,   SDLK_BACKSPACE, kHeldNone)         \
  ROW(kKeyBackspace,  nullptr,     127,           0,   0,              kHeldNone)         \
  ROW(kKeyBackspace,  nullptr,     8,             0,   0,              kHeldNone)         \
  ROW(kKeyDelete,     "delete",    KEY_DC,        0,   SDLK_DELETE,    kHeldNone)         \
  ROW(kKeyClearField, "ctrl+u",    21,            0,   SDLK_u,         kHeldCtrl)
// clang-format on

// Keys only the desktop reads: the window system has no use for them.
enum class DesktopOnlyKey { kNone, kPageUp, kPageDown, kMenu };

// One row for each way a display reads such a key:
//   ROW(key, curses, sdl, held)
//   key     a DesktopOnlyKey, without its namespace
//   curses  the terminal library's key code; 0 for none
//   sdl     the window library's key code; 0 for none
//   held    the modifier the window library must report with it (a KeyHeld)
// clang-format off
#define ARVOS_DESKTOP_ONLY_KEYS(ROW)                          \
  ROW(kPageUp,   KEY_PPAGE, SDLK_PAGEUP,      kHeldNone)      \
  ROW(kPageDown, KEY_NPAGE, SDLK_PAGEDOWN,    kHeldNone)      \
  ROW(kMenu,     KEY_F(10), SDLK_F10,         kHeldNone)      \
  ROW(kMenu,     KEY_F(22), 0,                kHeldNone)      \
  ROW(kMenu,     0,         SDLK_APPLICATION, kHeldNone)
// clang-format on

// The key an answer's `key:NAME` names: a name of the table, one character (kKeyChar), or
// "alt+" and one character (kKeyAltChar), the character in `character`; empty for any other.
std::optional<window::Key> KeyNamed(std::string_view name, char* character);
// The first name the table gives `key`; nullptr for a key without one.
const char* KeyName(window::Key key);

}  // namespace arvos::display
