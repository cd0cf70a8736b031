// The person's input: keys as the terminal display reads them, clicks on the active window, its
// system menu, and the desktop's icons and folders.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <optional>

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
  if (menuOpen_) {
    // The system menu holds one item, Close: Enter or its letter chooses it, any other key closes the menu.
    menuOpen_ = false;
    dirty_ = true;
    if (WindowKeyOf(code, mods) == window::kKeyEnter || code == SDLK_c) host_->ChooseClose();
    return taken();
  }
  if (code == SDLK_F10 || (alt && code == SDLK_SPACE)) {
    menuOpen_ = scene_.active != 0;
    dirty_ = true;
    return taken();
  }
  if ((ctrl && code == SDLK_v) || (shift && code == SDLK_INSERT)) {
    Paste();
    return taken();
  }
  if (HandleFolderKey(code)) return taken();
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
  // A typed character the code page does not have is refused: it would stand for another.
  for (char32_t c : Decode(utf8))
    if (c >= 32)
      if (auto byte = text::FromUnicode(c)) host_->Key(window::kKeyChar, *byte);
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
    if (c >= 32)
      if (auto byte = text::FromUnicode(c)) host_->Key(window::kKeyChar, *byte);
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
  if (active) {
    const window::Window& frame = active->frame;
    SDL_Rect client = ClientRect(scene_, frame);
    if ((frame.frameFlags & window::kFrameSystemMenu) && Holds(MenuBoxRect(fonts_, client), x, y)) {
      menuOpen_ = true;
      dirty_ = true;
      return;
    }
    if (Holds(client, x, y)) {
      keyFolder_ = 0;
      std::size_t character = 0;
      // The last drawn control is the one seen; in an entry field the click names its character.
      for (auto w = active->controls.rbegin(); w != active->controls.rend(); ++w) {
        if (!w->Visible() || w->kind == window::WindowKind::kMenu) continue;
        SDL_Rect rect = ControlRect(client, frame, *w);
        if (!Holds(rect, x, y)) continue;
        if (w->kind == window::WindowKind::kEntryField) character = 1 + FieldCharacterAt(fonts_, *w, rect, x);
        break;
      }
      host_->Click(x - client.x, frame.cy - 1 - (y - client.y), character);
      return;
    }
  }
  // Only the active window takes input; a click on another frame does nothing.
  for (const window::SceneFrame& f : scene_.frames) {
    SDL_Rect client = ClientRect(scene_, f.frame);
    if (Holds(OuterRect(fonts_, client, f.frame), x, y)) return;
  }
  HandleDesktopClick(x, y, clicks);
}

// Folders lie above the desktop's icons, the last opened on top; a double click opens an icon.
// A click on a folder gives it the scroll keys until a click elsewhere.
bool Screen::HandleDesktopClick(int x, int y, int clicks) {
  keyFolder_ = 0;
  for (int i = static_cast<int>(desktop_.folders.size()) - 1; i >= 0; --i) {
    const OpenFolder& folder = desktop_.folders[static_cast<std::size_t>(i)];
    SDL_Rect outer = FolderRect(i);
    if (!Holds(outer, x, y)) continue;
    if (Holds(FolderCloseRect(fonts_, outer), x, y)) {
      host_->CloseFolderWindow(folder.handle);
      return true;
    }
    keyFolder_ = folder.handle;
    if (HandleFolderScrollClick(i, folder, x, y)) return true;
    SDL_Rect inside = FolderInside(fonts_, outer);
    int first = FolderFirstRow(ScreenState{false, folderRows_}, fonts_, i, folder);
    for (std::size_t k = 0; k < folder.items.size(); ++k)
      if (clicks >= 2 && Holds(inside, x, y) && Holds(FolderIconCell(fonts_, outer, static_cast<int>(k), first), x, y))
        host_->OpenObject(folder.items[k].handle);
    return true;
  }
  for (std::size_t k = 0; k < desktop_.icons.size(); ++k)
    if (clicks >= 2 && Holds(DesktopIconCell(static_cast<int>(k)), x, y)) {
      host_->OpenObject(desktop_.icons[k].handle);
      return true;
    }
  return false;
}

}  // namespace arvos::display::gui

namespace arvos::display::gui {

void Screen::ScrollFolder(int index, const OpenFolder& folder, int firstRow) {
  int row = ClampFolderRow(fonts_, FolderRect(index), folder.items.size(), firstRow);
  if (row == FolderFirstRow(ScreenState{false, folderRows_}, fonts_, index, folder)) return;
  folderRows_[folder.handle] = row;
  dirty_ = true;
}

// The arrows move a row, the track beside the thumb a window's worth of rows.
bool Screen::HandleFolderScrollClick(int index, const OpenFolder& folder, int x, int y) {
  SDL_Rect outer = FolderRect(index);
  if (FolderLastFirstRow(fonts_, outer, folder.items.size()) == 0 || !Holds(FolderScrollBar(fonts_, outer), x, y))
    return false;
  int first = FolderFirstRow(ScreenState{false, folderRows_}, fonts_, index, folder);
  int page = std::max(1, FolderInside(fonts_, outer).h / FolderCellHeight(fonts_) - 1);
  SDL_Rect thumb = FolderScrollThumb(fonts_, outer, folder.items.size(), first);
  if (Holds(FolderScrollUp(fonts_, outer), x, y)) ScrollFolder(index, folder, first - 1);
  else if (Holds(FolderScrollDown(fonts_, outer), x, y)) ScrollFolder(index, folder, first + 1);
  else if (y < thumb.y) ScrollFolder(index, folder, first - page);
  else if (y >= thumb.y + thumb.h) ScrollFolder(index, folder, first + page);
  return true;
}

// The wheel scrolls the topmost folder under the pointer, where no window of a program lies over it.
void Screen::HandleWheel(int x, int y, int rows) {
  for (const window::SceneFrame& f : scene_.frames)
    if (Holds(OuterRect(fonts_, ClientRect(scene_, f.frame), f.frame), x, y)) return;
  for (int i = static_cast<int>(desktop_.folders.size()) - 1; i >= 0; --i) {
    const OpenFolder& folder = desktop_.folders[static_cast<std::size_t>(i)];
    if (!Holds(FolderRect(i), x, y)) continue;
    ScrollFolder(i, folder, FolderFirstRow(ScreenState{false, folderRows_}, fonts_, i, folder) + rows);
    return;
  }
}

// Up, Down, Page Up, Page Down, Home and End scroll the folder clicked last.
bool Screen::HandleFolderKey(SDL_Keycode code) {
  if (keyFolder_ == 0) return false;
  for (std::size_t i = 0; i < desktop_.folders.size(); ++i) {
    const OpenFolder& folder = desktop_.folders[i];
    if (folder.handle != keyFolder_) continue;
    int index = static_cast<int>(i);
    int first = FolderFirstRow(ScreenState{false, folderRows_}, fonts_, index, folder);
    int page = std::max(1, FolderInside(fonts_, FolderRect(index)).h / FolderCellHeight(fonts_) - 1);
    switch (code) {
      case SDLK_UP: ScrollFolder(index, folder, first - 1); return true;
      case SDLK_DOWN: ScrollFolder(index, folder, first + 1); return true;
      case SDLK_PAGEUP: ScrollFolder(index, folder, first - page); return true;
      case SDLK_PAGEDOWN: ScrollFolder(index, folder, first + page); return true;
      case SDLK_HOME: ScrollFolder(index, folder, 0); return true;
      case SDLK_END: ScrollFolder(index, folder, INT_MAX / 2); return true;
      default: return false;
    }
  }
  keyFolder_ = 0;  // closed meanwhile
  return false;
}

}  // namespace arvos::display::gui
