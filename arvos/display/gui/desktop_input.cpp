// The person's input on the desktop: a press selects an icon or takes hold of a folder window's
// title bar or edge, a move drags what was taken, the release drops it; the right button's menu;
// the keys of the selection and the folders' scrolling. A program's windows leave it the pointer
// (a press gives it the keys too); a question of the desktop's own takes both.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "arvos/display/gui/desktop_layout.h"
#include "arvos/display/gui/screen.h"

namespace arvos::display::gui {

ScreenState Screen::State() const {
  ScreenState state;
  state.menuOpen = menuOpen_;
  state.folderRows = folderRows_;
  state.screenWidth = static_cast<int>(width_);
  state.screenHeight = static_cast<int>(height_);
  state.selected = selected_;
  state.dragged = dragged_;
  state.dropTarget = dragged_.handle ? dropTarget_ : 0;
  state.desktopActive = scene_.desktopKeys;
  state.iconMenu = iconMenu_;
  return state;
}

// The host's desktop with the folder windows being moved or sized where the pointer has them, and
// those never placed where they first showed.
DesktopView Screen::ShownDesktop() const {
  DesktopView view = hostDesktop_;
  for (OpenFolder& folder : view.folders) {
    if (auto it = cascade_.find(folder.handle); it != cascade_.end() && !folder.window.set) folder.window = it->second;
    if (auto it = livePlaces_.find(folder.handle); it != livePlaces_.end()) folder.window = it->second;
  }
  return view;
}

// A folder window never placed keeps the place of the cascade it first showed at, so that
// bringing another to the front moves none.
void Screen::KeepCascade() {
  std::map<ObjectHandle, Place> kept;
  for (std::size_t i = 0; i < hostDesktop_.folders.size(); ++i) {
    ObjectHandle handle = hostDesktop_.folders[i].handle;
    if (auto it = cascade_.find(handle); it != cascade_.end()) {
      kept.insert(*it);
      continue;
    }
    SDL_Rect r = FolderRect(static_cast<int>(i));
    kept[handle] = {true, r.x, r.y, r.w, r.h};
  }
  cascade_ = std::move(kept);
}

const window::SceneFrame* Screen::FrameAt(int x, int y) const {
  for (auto f = scene_.frames.rbegin(); f != scene_.frames.rend(); ++f)
    if (Holds(OuterRect(fonts_, ClientRect(scene_, f->frame), f->frame), x, y)) return &*f;
  return nullptr;
}

bool Screen::OnFrame(int x, int y) const { return FrameAt(x, y) != nullptr; }

// A press on the desktop while a program has the keys gives them to the desktop first.
void Screen::TakeKeys() {
  if (scene_.desktopKeys) return;
  host_->Activate(0);
  Redraw();
}

// What was held, dragged or selected lets go: a modal window took the input, or the object went.
void Screen::LetGo() {
  if (press_.kind == Press::kNone && !dragged_.handle && livePlaces_.empty() && !iconMenu_.handle) return;
  press_ = {};
  dragged_ = {};
  livePlaces_.clear();
  iconMenu_ = {};
  dirty_ = true;
}

// After the host's desktop changed: a selection, a press or a menu of an object that is gone ends.
void Screen::ForgetGone() {
  auto shown = [&](ObjectHandle handle) {
    for (const DesktopIcon& icon : hostDesktop_.icons)
      if (icon.handle == handle) return true;
    for (const OpenFolder& folder : hostDesktop_.folders) {
      if (folder.handle == handle) return true;
      for (const DesktopIcon& item : folder.items)
        if (item.handle == handle) return true;
    }
    return false;
  };
  if (selected_ && !shown(selected_)) selected_ = 0;
  if (iconMenu_.handle && !shown(iconMenu_.handle)) iconMenu_ = {};
  if (press_.kind != Press::kNone && !shown(press_.handle)) {
    press_ = {};
    dragged_ = {};
    livePlaces_.clear();
  }
}

void Screen::Select(ObjectHandle handle) {
  if (selected_ == handle) return;
  selected_ = handle;
  dirty_ = true;
}

void Screen::PressIcon(const DesktopIcon& icon, const SDL_Rect& cell, int x, int y, int clicks) {
  Select(icon.handle);
  if (clicks >= 2) {
    host_->OpenObject(icon.handle);
    return;
  }
  press_ = {Press::kIcon, icon.handle, x, y, cell, kEdgeNone, false};
}

// Folders lie above the desktop's icons, the last opened on top. A press on a folder brings it to
// the front and gives it the scroll keys until a press elsewhere.
void Screen::HandleDesktopPress(int x, int y, int clicks) {
  keyFolder_ = 0;
  press_ = {};
  TakeKeys();
  // Under a question of the desktop's own the press only brings the question to the front.
  if (!scene_.desktopEnabled) return;
  ScreenState state = State();
  DesktopHit hit = HitDesktop(desktop_, state, fonts_, x, y);
  if (hit.folder < 0) {
    if (hit.icon < 0) return Select(0);
    const DesktopIcon& icon = desktop_.icons[static_cast<std::size_t>(hit.icon)];
    return PressIcon(icon, DesktopIconRect(state, hit.icon, icon), x, y, clicks);
  }
  const OpenFolder& folder = desktop_.folders[static_cast<std::size_t>(hit.folder)];
  SDL_Rect outer = FolderWindowRect(state, hit.folder, folder);
  keyFolder_ = folder.handle;
  if (static_cast<std::size_t>(hit.folder) + 1 != desktop_.folders.size()) host_->RaiseFolder(folder.handle);
  switch (hit.part) {
    case FolderPart::kClose: host_->CloseFolderWindow(folder.handle); return;
    case FolderPart::kTitle: press_ = {Press::kMove, folder.handle, x, y, outer, kEdgeNone, false}; return;
    case FolderPart::kFrame:
      if (hit.edges != kEdgeNone) press_ = {Press::kResize, folder.handle, x, y, outer, hit.edges, false};
      return;
    case FolderPart::kScrollBar: HandleFolderScrollClick(hit.folder, folder, x, y); return;
    default: break;
  }
  if (hit.icon < 0) return Select(0);
  const DesktopIcon& item = folder.items[static_cast<std::size_t>(hit.icon)];
  PressIcon(item, FolderItemRect(fonts_, outer, hit.icon, item, FolderFirstRow(state, fonts_, hit.folder, folder)), x,
            y, clicks);
}

void Screen::HandlePointerMove(int x, int y) {
  if (press_.kind == Press::kNone) return;
  int dx = x - press_.x, dy = y - press_.y;
  if (!press_.moved && std::abs(dx) < kDragStart && std::abs(dy) < kDragStart) return;
  press_.moved = true;
  const SDL_Rect& r = press_.start;
  int w = static_cast<int>(width_), h = static_cast<int>(height_);
  switch (press_.kind) {
    case Press::kIcon:
      dragged_ = {press_.handle, r.x + dx, r.y + dy};
      dropTarget_ = DropAt(desktop_, State(), fonts_, press_.handle, x, y, r.x + dx, r.y + dy).folder;
      break;
    case Press::kMove: livePlaces_[press_.handle] = ClampFolderPlace({true, r.x + dx, r.y + dy, r.w, r.h}, w, h); break;
    case Press::kResize: {
      // The window grows towards the pointer and no further than the screen's edge.
      int cx = press_.edges & kEdgeRight ? std::min(r.w + dx, w - r.x) : r.w;
      int cy = press_.edges & kEdgeBottom ? std::min(r.h + dy, h - r.y) : r.h;
      livePlaces_[press_.handle] = ClampFolderPlace({true, r.x, r.y, cx, cy}, w, h);
      break;
    }
    case Press::kNone: break;
  }
  dirty_ = true;
}

void Screen::HandleRelease(int x, int y) {
  Press press = std::exchange(press_, {});
  if (!press.moved) return;
  dirty_ = true;
  if (press.kind == Press::kIcon) {
    dragged_ = {};
    DropTarget target = DropAt(desktop_, State(), fonts_, press.handle, x, y, press.start.x + x - press.x,
                               press.start.y + y - press.y);
    host_->DropObject(press.handle, target.folder, target.place);
    return;
  }
  auto it = livePlaces_.find(press.handle);
  if (it == livePlaces_.end()) return;
  Place kept = it->second;
  // The window stays where it was let go while the host keeps the place.
  host_->PlaceFolder(press.handle, kept);
  livePlaces_.erase(it);
}

// The right button's menu, for the icon under the pointer; elsewhere it only closes the menu.
void Screen::HandleRightPress(int x, int y) {
  if (menuOpen_ || OnFrame(x, y) || press_.kind != Press::kNone) return;
  TakeKeys();
  if (!scene_.desktopEnabled) return;
  dirty_ = true;
  iconMenu_ = {};
  DesktopHit hit = HitDesktop(desktop_, State(), fonts_, x, y);
  if (hit.icon < 0) return;
  const DesktopIcon& icon = hit.folder < 0 ? desktop_.icons[static_cast<std::size_t>(hit.icon)]
                                           : desktop_.folders[static_cast<std::size_t>(hit.folder)]
                                                 .items[static_cast<std::size_t>(hit.icon)];
  Select(icon.handle);
  iconMenu_ = {icon.handle, x, y};
}

// Item 0 opens, item 1 deletes; -1 (a click elsewhere, Escape) only closes the menu.
void Screen::ChooseFromIconMenu(int item) {
  ObjectHandle handle = std::exchange(iconMenu_, {}).handle;
  dirty_ = true;
  if (item == 0) host_->OpenObject(handle);
  else if (item == 1) host_->DeleteObject(handle);
}

// Enter opens the selected icon, Delete deletes it, the arrows move the selection among the icons
// of its desktop or folder (with nothing selected, they select the first), Tab moves to the next
// list; Escape lets go of a drag; Q ends the desktop shown alone, as in the terminal. The menu of
// the right button takes every key while it is open: Enter or O opens, Delete or D deletes, any
// other closes it.
bool Screen::HandleDesktopKey(SDL_Keycode code, Uint16 mods) {
  if (!scene_.desktopKeys) return false;
  if (iconMenu_.handle) {
    bool open = code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_o;
    bool remove = code == SDLK_DELETE || code == SDLK_d;
    ChooseFromIconMenu(open ? 0 : remove ? 1 : -1);
    return true;
  }
  if (code == SDLK_ESCAPE && press_.kind != Press::kNone) {
    press_ = {};
    dragged_ = {};
    livePlaces_.clear();
    dirty_ = true;
    return true;
  }
  if (code == SDLK_TAB) return NextList((mods & KMOD_SHIFT) != 0);
  if (code == SDLK_q && !(mods & (KMOD_CTRL | KMOD_ALT)) && host_->DesktopAlone()) {
    host_->EndHost();
    return true;
  }
  const bool arrow = code == SDLK_LEFT || code == SDLK_RIGHT || code == SDLK_UP || code == SDLK_DOWN;
  if (!selected_) return arrow && SelectFirst();
  switch (code) {
    case SDLK_DELETE: host_->DeleteObject(selected_); return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: host_->OpenObject(selected_); return true;
    case SDLK_LEFT: return MoveSelection(-1, false);
    case SDLK_RIGHT: return MoveSelection(1, false);
    case SDLK_UP: return MoveSelection(-1, true);
    case SDLK_DOWN: return MoveSelection(1, true);
    default: return false;
  }
}

bool Screen::NextList(bool backwards) {
  const int lists = static_cast<int>(desktop_.folders.size()) + 1;  // the desktop's column first
  int at = 0;
  for (std::size_t i = 0; i < desktop_.folders.size(); ++i)
    if (desktop_.folders[i].handle == keyFolder_) at = static_cast<int>(i) + 1;
  at = (at + (backwards ? lists - 1 : 1)) % lists;
  keyFolder_ = at == 0 ? 0 : desktop_.folders[static_cast<std::size_t>(at - 1)].handle;
  if (keyFolder_) host_->RaiseFolder(keyFolder_);
  Select(0);
  SelectFirst();
  dirty_ = true;
  return true;
}

bool Screen::SelectFirst() {
  for (const OpenFolder& folder : desktop_.folders) {
    if (folder.handle != keyFolder_) continue;
    if (!folder.items.empty()) Select(folder.items.front().handle);
    return true;
  }
  keyFolder_ = 0;  // closed meanwhile, or never: the desktop's column
  if (!desktop_.icons.empty()) Select(desktop_.icons.front().handle);
  return true;
}

// On the desktop's column every arrow moves one icon; in a folder's grid Up and Down move a row,
// and the folder scrolls to show the new selection.
bool Screen::MoveSelection(int step, bool rows) {
  for (std::size_t k = 0; k < desktop_.icons.size(); ++k) {
    if (desktop_.icons[k].handle != selected_) continue;
    int next = std::clamp(static_cast<int>(k) + step, 0, static_cast<int>(desktop_.icons.size()) - 1);
    Select(desktop_.icons[static_cast<std::size_t>(next)].handle);
    return true;
  }
  ScreenState state = State();
  for (std::size_t i = 0; i < desktop_.folders.size(); ++i) {
    const OpenFolder& folder = desktop_.folders[i];
    int index = static_cast<int>(i);
    for (std::size_t k = 0; k < folder.items.size(); ++k) {
      if (folder.items[k].handle != selected_) continue;
      SDL_Rect outer = FolderWindowRect(state, index, folder);
      int by = rows ? step * FolderPerRow(fonts_, outer) : step;
      int next = std::clamp(static_cast<int>(k) + by, 0, static_cast<int>(folder.items.size()) - 1);
      Select(folder.items[static_cast<std::size_t>(next)].handle);
      keyFolder_ = folder.handle;
      // The row of the new selection's cell, counted from the first, brought into view.
      int first = FolderFirstRow(state, fonts_, index, folder), height = FolderCellHeight(fonts_);
      SDL_Rect inside = FolderInside(fonts_, outer);
      SDL_Rect cell = FolderItemRect(fonts_, outer, next, folder.items[static_cast<std::size_t>(next)], first);
      int row = first + (cell.y - inside.y) / height, shown = std::max(1, (inside.h - 4) / height);
      if (row < first) ScrollFolder(index, folder, row);
      else if (row >= first + shown) ScrollFolder(index, folder, row - shown + 1);
      return true;
    }
  }
  return false;
}

void Screen::ScrollFolder(int index, const OpenFolder& folder, int firstRow) {
  ScreenState state = State();
  SDL_Rect outer = FolderWindowRect(state, index, folder);
  int row = ClampFolderRow(fonts_, outer, FolderSlots(fonts_, outer, folder), firstRow);
  if (row == FolderFirstRow(state, fonts_, index, folder)) return;
  folderRows_[folder.handle] = row;
  dirty_ = true;
}

// The arrows move a row, the track beside the thumb a window's worth of rows.
void Screen::HandleFolderScrollClick(int index, const OpenFolder& folder, int x, int y) {
  ScreenState state = State();
  SDL_Rect outer = FolderWindowRect(state, index, folder);
  std::size_t slots = FolderSlots(fonts_, outer, folder);
  int first = FolderFirstRow(state, fonts_, index, folder);
  int page = std::max(1, FolderInside(fonts_, outer).h / FolderCellHeight(fonts_) - 1);
  SDL_Rect thumb = FolderScrollThumb(fonts_, outer, slots, first);
  if (Holds(FolderScrollUp(fonts_, outer), x, y)) ScrollFolder(index, folder, first - 1);
  else if (Holds(FolderScrollDown(fonts_, outer), x, y)) ScrollFolder(index, folder, first + 1);
  else if (y < thumb.y) ScrollFolder(index, folder, first - page);
  else if (y >= thumb.y + thumb.h) ScrollFolder(index, folder, first + page);
}

// The wheel scrolls the topmost folder under the pointer, where no window of a program lies over it.
void Screen::HandleWheel(int x, int y, int rows) {
  if (!scene_.desktopEnabled || OnFrame(x, y)) return;
  DesktopHit hit = HitDesktop(desktop_, State(), fonts_, x, y);
  if (hit.folder < 0) return;
  const OpenFolder& folder = desktop_.folders[static_cast<std::size_t>(hit.folder)];
  ScrollFolder(hit.folder, folder, FolderFirstRow(State(), fonts_, hit.folder, folder) + rows);
}

// Up, Down, Page Up, Page Down, Home and End scroll the folder pressed last.
bool Screen::HandleFolderKey(SDL_Keycode code) {
  if (keyFolder_ == 0 || !scene_.desktopKeys) return false;
  ScreenState state = State();
  for (std::size_t i = 0; i < desktop_.folders.size(); ++i) {
    const OpenFolder& folder = desktop_.folders[i];
    if (folder.handle != keyFolder_) continue;
    int index = static_cast<int>(i);
    int first = FolderFirstRow(state, fonts_, index, folder);
    int page = std::max(1, FolderInside(fonts_, FolderWindowRect(state, index, folder)).h / FolderCellHeight(fonts_) - 1);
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
