// The person's input: keys as the terminal display reads them, clicks on the active window and
// its system menu; what reaches the desktop goes on in desktop_input.cpp.
#include <SDL.h>

#include <algorithm>
#include <optional>

#include "arvos/display/gui/controls.h"
#include "arvos/display/gui/desktop_layout.h"
#include "arvos/display/gui/screen.h"
#include "arvos/display/keys.h"
#include "arvos/text/codepage.h"

namespace arvos::display::gui {
namespace {

// The window's columns of the key table.
struct WindowKey {
  SDL_Keycode code;  // 0 for none
  unsigned held;     // a KeyHeld
  window::Key key;
};

#define ARVOS_WINDOW_ROW(key, name, curses, escape, sdl, held) {sdl, held, window::key},
constexpr WindowKey kWindowKeys[] = {ARVOS_DISPLAY_KEYS(ARVOS_WINDOW_ROW)};
#undef ARVOS_WINDOW_ROW

// The key of a key code pressed with the modifiers `mods`: the first row of the code whose
// modifier is held.
std::optional<window::Key> WindowKeyOf(SDL_Keycode code, Uint16 mods) {
  unsigned held = ((mods & KMOD_SHIFT) ? kHeldShift : kHeldNone) | ((mods & KMOD_CTRL) ? kHeldCtrl : kHeldNone);
  for (const WindowKey& row : kWindowKeys)
    if (row.code != 0 && row.code == code && (held & row.held) == row.held) return row.key;
  return std::nullopt;
}

// The window's column of the keys only the desktop reads.
struct WindowDesktopKey {
  SDL_Keycode code;
  unsigned held;
  DesktopOnlyKey key;
};

#define ARVOS_WINDOW_DESKTOP_ROW(key, curses, sdl, held) {sdl, held, DesktopOnlyKey::key},
constexpr WindowDesktopKey kWindowDesktopKeys[] = {ARVOS_DESKTOP_ONLY_KEYS(ARVOS_WINDOW_DESKTOP_ROW)};
#undef ARVOS_WINDOW_DESKTOP_ROW

bool Printable(SDL_Keycode code);

// A key as the desktop reads it: a key of the table, one only the desktop reads, or a character
// typed without Ctrl or Alt.
DesktopKey DesktopKeyOf(SDL_Keycode code, Uint16 mods) {
  DesktopKey key;
  key.key = WindowKeyOf(code, mods);
  if (key.key) return key;
  unsigned held = (mods & KMOD_SHIFT) ? kHeldShift : kHeldNone;
  for (const WindowDesktopKey& row : kWindowDesktopKeys)
    if (row.code != 0 && row.code == code && (held & row.held) == row.held) key.only = row.key;
  if (key.only == DesktopOnlyKey::kNone && Printable(code) && !(mods & (KMOD_CTRL | KMOD_ALT)))
    key.character = static_cast<char>(code);
  return key;
}

// The Unicode characters of a UTF-8 text; a damaged sequence ends it.
std::u32string Decode(const char* utf8) {
  std::u32string out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    int extra = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
    if (extra < 0) break;
    char32_t c = extra == 0 ? *p : *p & (0x3F >> extra);
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return out;
      c = c << 6 | (*p & 0x3F);
    }
    out += c;
  }
  return out;
}

bool Printable(SDL_Keycode code) { return code >= 32 && code < 127; }

}  // namespace

void Screen::HandleKey(const SDL_KeyboardEvent& event) {
  SDL_Keycode code = event.keysym.sym;
  Uint16 mods = event.keysym.mod;
  bool alt = mods & KMOD_ALT, ctrl = mods & KMOD_CTRL, shift = mods & KMOD_SHIFT;
  dropText_ = false;
  auto taken = [&] { dropText_ = Printable(code); };
  // The window's own keys, whatever has the input.
  if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
    ToggleFullscreen();
    return taken();
  }
  if (menuOpen_) {
    // The system menu holds one item, Close: Enter or its letter chooses it, any other key closes the menu.
    menuOpen_ = false;
    dirty_ = true;
    if (WindowKeyOf(code, mods) == window::kKeyEnter || code == SDLK_c) host_->ChooseClose();
    return taken();
  }
  if (HandleDesktopKey(DesktopKeyOf(code, mods))) return taken();
  if (code == SDLK_F10 || (alt && code == SDLK_SPACE)) {
    menuOpen_ = scene_.active != 0;
    dirty_ = true;
    return taken();
  }
  if ((ctrl && code == SDLK_v) || (shift && code == SDLK_INSERT)) {
    Paste();
    return taken();
  }
  if (auto key = WindowKeyOf(code, mods)) {
    host_->Key(*key, 0);
    return taken();
  }
  if (alt && Printable(code)) {
    host_->Key(window::kKeyAltChar, static_cast<unsigned char>(code));
    return taken();
  }
}

void Screen::HandleText(const char* utf8) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  // A typed character the code page does not have is refused by the field: any byte would
  // stand for another character.
  for (char32_t c : Decode(utf8))
    if (c >= 32) {
      if (auto byte = text::FromUnicode(c)) host_->Key(window::kKeyChar, *byte);
      else host_->Key(window::kKeyUnheldChar, 0);
    }
}

// The clipboard's text typed into the focused field, its line breaks left out.
void Screen::Paste() {
  char* clip = nullptr;
  {
    Stretch asking(watchdog_.get());
    clip = SDL_GetClipboardText();
  }
  if (!clip) return;
  for (char32_t c : Decode(clip))
    if (c >= 32) {
      if (auto byte = text::FromUnicode(c)) host_->Key(window::kKeyChar, *byte);
      else host_->Key(window::kKeyUnheldChar, 0);
    }
  SDL_free(clip);
}

void Screen::HandleClick(int x, int y, int clicks) {
  const window::SceneFrame* active = scene_.Frame(scene_.active);
  if (menuOpen_) {
    menuOpen_ = false;
    dirty_ = true;
    if (active && Holds(MenuItemRect(fonts_, ClientRect(scene_, active->frame)), x, y)) host_->ChooseClose();
    return;
  }
  if (desktopInput_.Menu().object) {
    desktopInput_.ChooseMenuRow(IconMenuItemAt(fonts_, State(), x, y));
    dirty_ = true;
    return;
  }
  // A press on a window without the keys gives them to its side (the program's or the desktop
  // shell's) and then acts as on the window that has them, so a button is pressed by the same click.
  if (const window::SceneFrame* hit = FrameAt(x, y); hit && hit->frame.handle != scene_.active) {
    host_->Activate(hit->frame.handle);
    Redraw();
    active = scene_.Frame(scene_.active);
  }
  if (active) {
    const window::Window& frame = active->frame;
    SDL_Rect client = ClientRect(scene_, frame);
    if ((frame.frameFlags & window::kFrameSystemMenu) && Holds(MenuBoxRect(fonts_, client), x, y)) {
      menuOpen_ = true;
      dirty_ = true;
      return;
    }
    if (Holds(client, x, y)) {
      std::size_t character = 0;
      // The last drawn control is the one seen; its kind says what the click names in it.
      for (auto w = active->controls.rbegin(); w != active->controls.rend(); ++w) {
        if (!w->Visible() || !LookOf(w->kind).draw) continue;
        SDL_Rect rect = ControlRect(client, frame, *w);
        if (!Holds(rect, x, y)) continue;
        character = ClickDetail(fonts_, *w, rect, x);
        break;
      }
      host_->Click(x - client.x, frame.cy - 1 - (y - client.y), character);
      return;
    }
  }
  // Only the window with the keys takes input: a click on a window its own box disables does nothing.
  if (OnFrame(x, y)) return;
  HandleDesktopPress(x, y, clicks);
}

}  // namespace arvos::display::gui
