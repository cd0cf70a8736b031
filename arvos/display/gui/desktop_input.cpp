// The person's input on the desktop: a press selects an icon or takes hold of a folder window's
// title bar or edge, a move drags what was taken, the release drops it; the right button's menu;
// the keys of the selection and the folders' scrolling. A program's windows leave it the pointer
// (a press gives it the keys too); a question of the desktop's own takes both.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "arvos/display/gui/desktop_layout.h"
#include "arvos/display/gui/screen.h"

namespace arvos::display::gui {

ScreenState Screen::State() const {
  ScreenState state;
  state.menuOpen = menuOpen_;
  state.folderRows = desktopInput_.FirstRows();
  state.screenWidth = static_cast<int>(width_);
  state.screenHeight = static_cast<int>(height_);
  state.selected = desktopInput_.Selected();
  state.dragged = dragged_;
  state.dropTarget = dragged_.handle ? dropTarget_ : 0;
  state.desktopActive = scene_.desktopKeys;
  if (const DesktopMenu& menu = desktopInput_.Menu(); menu.object)
    state.iconMenu = {menu.object, menuAt_.x, menuAt_.y, menu.rows, menu.chosen};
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
  if (press_.kind == Press::kNone && !dragged_.handle && livePlaces_.empty() && !desktopInput_.Menu().object) return;
  press_ = {};
  dragged_ = {};
  livePlaces_.clear();
  desktopInput_.CloseMenu();
  dirty_ = true;
}

// After the host's desktop changed: the controller follows it, and a press of an object that is
// gone ends.
void Screen::ForgetGone() {
  desktopInput_.Update(hostDesktop_);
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
  if (press_.kind != Press::kNone && !shown(press_.handle)) {
    press_ = {};
    dragged_ = {};
    livePlaces_.clear();
  }
}

void Screen::LayLists() {
  ScreenState state = State();
  desktopInput_.Lay(0, ListGeometry{1, std::max(1, static_cast<int>(height_) / kIconCellHeight), 0, {}});
  const int height = FolderCellHeight(fonts_);
  for (std::size_t i = 0; i < desktop_.folders.size(); ++i) {
    const OpenFolder& folder = desktop_.folders[i];
    SDL_Rect outer = FolderWindowRect(state, static_cast<int>(i), folder);
    SDL_Rect inside = FolderInside(fonts_, outer);
    ListGeometry geometry{FolderPerRow(fonts_, outer), std::max(1, (inside.h - 4) / height),
                          FolderLastFirstRow(fonts_, outer, FolderSlots(fonts_, outer, folder)), {}};
    // Items left at a place of their own lie off the grid: each one's row, counted from the first.
    bool placed = std::any_of(folder.items.begin(), folder.items.end(), [](const DesktopIcon& item) { return item.place.set; });
    for (std::size_t k = 0; placed && k < folder.items.size(); ++k)
      geometry.rowOf.push_back((FolderItemRect(fonts_, outer, static_cast<int>(k), folder.items[k], 0).y - inside.y) / height);
    desktopInput_.Lay(folder.handle, geometry);
  }
}

SDL_Rect Screen::SelectionCell() const {
  ScreenState state = State();
  ObjectHandle selected = state.selected;
  for (std::size_t k = 0; k < desktop_.icons.size(); ++k)
    if (desktop_.icons[k].handle == selected) return DesktopIconRect(state, static_cast<int>(k), desktop_.icons[k]);
  for (std::size_t i = 0; i < desktop_.folders.size(); ++i) {
    const OpenFolder& folder = desktop_.folders[i];
    SDL_Rect outer = FolderWindowRect(state, static_cast<int>(i), folder);
    int first = FolderFirstRow(state, fonts_, static_cast<int>(i), folder);
    for (std::size_t k = 0; k < folder.items.size(); ++k)
      if (folder.items[k].handle == selected) return FolderItemRect(fonts_, outer, static_cast<int>(k), folder.items[k], first);
  }
  return {0, 0, 0, 0};
}

void Screen::PressIcon(ObjectHandle list, int index, const SDL_Rect& cell, int x, int y, int clicks) {
  desktopInput_.Press(list, index, clicks >= 2);
  ObjectHandle handle = desktopInput_.Selected();
  dirty_ = true;
  if (clicks < 2 && handle) press_ = {Press::kIcon, handle, x, y, cell, kEdgeNone, false};
}

// Folders lie above the desktop's icons, the last opened on top. A press on a folder brings it to
// the front and gives its list the keys.
void Screen::HandleDesktopPress(int x, int y, int clicks) {
  press_ = {};
  TakeKeys();
  // Under a question of the desktop's own the press only brings the question to the front.
  if (!scene_.desktopEnabled) return;
  LayLists();
  ScreenState state = State();
  DesktopHit hit = HitDesktop(desktop_, state, fonts_, x, y);
  dirty_ = true;
  if (hit.folder < 0) {
    if (hit.icon < 0) return desktopInput_.Press(0, -1);
    const DesktopIcon& icon = desktop_.icons[static_cast<std::size_t>(hit.icon)];
    return PressIcon(0, hit.icon, DesktopIconRect(state, hit.icon, icon), x, y, clicks);
  }
  const OpenFolder& folder = desktop_.folders[static_cast<std::size_t>(hit.folder)];
  SDL_Rect outer = FolderWindowRect(state, hit.folder, folder);
  if (static_cast<std::size_t>(hit.folder) + 1 != desktop_.folders.size()) host_->RaiseFolder(folder.handle);
  if (hit.part != FolderPart::kInside) desktopInput_.Focus(folder.handle);
  switch (hit.part) {
    case FolderPart::kClose: desktopInput_.CloseFolder(folder.handle); return;
    case FolderPart::kTitle: press_ = {Press::kMove, folder.handle, x, y, outer, kEdgeNone, false}; return;
    case FolderPart::kFrame:
      if (hit.edges != kEdgeNone) press_ = {Press::kResize, folder.handle, x, y, outer, hit.edges, false};
      return;
    case FolderPart::kScrollBar: HandleFolderScrollClick(hit.folder, folder, x, y); return;
    default: break;
  }
  if (hit.icon < 0) return desktopInput_.Press(folder.handle, -1);
  const DesktopIcon& item = folder.items[static_cast<std::size_t>(hit.icon)];
  PressIcon(folder.handle, hit.icon,
            FolderItemRect(fonts_, outer, hit.icon, item, FolderFirstRow(state, fonts_, hit.folder, folder)), x, y,
            clicks);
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
    desktopInput_.Drop(press.handle, target.folder, target.place);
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
  desktopInput_.CloseMenu();
  LayLists();
  DesktopHit hit = HitDesktop(desktop_, State(), fonts_, x, y);
  if (hit.icon < 0) return;
  desktopInput_.OpenMenu(hit.folder < 0 ? 0 : desktop_.folders[static_cast<std::size_t>(hit.folder)].handle, hit.icon);
  menuAt_ = {x, y};
}

// Escape lets go of a drag; every other key is the controller's. A menu opened by a key opens
// at the selected icon.
bool Screen::HandleDesktopKey(const DesktopKey& key) {
  if (!scene_.desktopKeys) return false;
  if (key.key == window::kKeyEscape && press_.kind != Press::kNone) {
    press_ = {};
    dragged_ = {};
    livePlaces_.clear();
    dirty_ = true;
    return true;
  }
  LayLists();
  desktopInput_.SetAlone(host_->DesktopAlone());
  bool menuBefore = desktopInput_.Menu().object != 0;
  bool taken = desktopInput_.Key(key);
  if (!menuBefore && desktopInput_.Menu().object) {
    SDL_Rect cell = SelectionCell();
    menuAt_ = {cell.x + cell.w / 2, cell.y + cell.h / 2};
  }
  if (taken) dirty_ = true;
  return taken;
}

// The arrows move a row, the track beside the thumb a window's worth of rows.
void Screen::HandleFolderScrollClick(int index, const OpenFolder& folder, int x, int y) {
  ScreenState state = State();
  SDL_Rect outer = FolderWindowRect(state, index, folder);
  std::size_t slots = FolderSlots(fonts_, outer, folder);
  int first = FolderFirstRow(state, fonts_, index, folder);
  int page = std::max(1, FolderInside(fonts_, outer).h / FolderCellHeight(fonts_) - 1);
  SDL_Rect thumb = FolderScrollThumb(fonts_, outer, slots, first);
  int to = first;
  if (Holds(FolderScrollUp(fonts_, outer), x, y)) to = first - 1;
  else if (Holds(FolderScrollDown(fonts_, outer), x, y)) to = first + 1;
  else if (y < thumb.y) to = first - page;
  else if (y >= thumb.y + thumb.h) to = first + page;
  desktopInput_.ScrollTo(folder.handle, to);
  dirty_ = true;
}

// The wheel scrolls the topmost folder under the pointer, where no window of a program lies over it.
void Screen::HandleWheel(int x, int y, int rows) {
  if (!scene_.desktopEnabled || OnFrame(x, y)) return;
  LayLists();
  ScreenState state = State();
  DesktopHit hit = HitDesktop(desktop_, state, fonts_, x, y);
  if (hit.folder < 0) return;
  const OpenFolder& folder = desktop_.folders[static_cast<std::size_t>(hit.folder)];
  desktopInput_.ScrollTo(folder.handle, FolderFirstRow(state, fonts_, hit.folder, folder) + rows);
  dirty_ = true;
}

}  // namespace arvos::display::gui
