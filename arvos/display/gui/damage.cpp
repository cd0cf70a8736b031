#include "arvos/display/gui/damage.h"

#include <algorithm>
#include <optional>

#include "arvos/display/gui/desktop_layout.h"

namespace arvos::display::gui {
namespace {

using window::Scene;
using window::SceneFrame;
using window::Window;
using window::WindowHandle;

SDL_Rect FramePlace(const Scene& scene, const SceneFrame& f, const Fonts& fonts) {
  return OuterRect(fonts, ClientRect(scene, f.frame), f.frame);
}

// A control's pixels: its drawn place, cut to its frame's client area as it is drawn.
SDL_Rect ControlPlace(const Scene& scene, const SceneFrame& f, const Window& c) {
  SDL_Rect client = ClientRect(scene, f.frame);
  SDL_Rect drawn = DrawnRect(ControlRect(client, f.frame, c), c), place{0, 0, 0, 0};
  // A control wholly outside the client area gives an empty rectangle, which Damage::Add then
  // drops.
  if (!SDL_IntersectRect(&drawn, &client, &place)) return {0, 0, 0, 0};
  return place;
}

// The frames of `scene` that `other` also shows, bottom to top.
std::vector<WindowHandle> Shared(const Scene& scene, const Scene& other) {
  std::vector<WindowHandle> shared;
  for (const SceneFrame& f : scene.frames)
    if (other.Frame(f.frame.handle)) shared.push_back(f.frame.handle);
  return shared;
}

// Compares only which controls there are and their order, not their contents. Once it holds, index
// i means the same control in both frames, which the control loop of SceneDamage relies on.
bool SameControls(const SceneFrame& a, const SceneFrame& b) {
  if (a.controls.size() != b.controls.size()) return false;
  for (std::size_t i = 0; i < a.controls.size(); ++i)
    if (a.controls[i].handle != b.controls[i].handle) return false;
  return true;
}

}  // namespace

void Damage::Add(const SDL_Rect& r, int screenWidth, int screenHeight) {
  // On a 640 by 480 screen, {-10, 5, 30, 20} is stored as {0, 5, 20, 20}.
  SDL_Rect screen{0, 0, screenWidth, screenHeight}, part;
  if (SDL_IntersectRect(&r, &screen, &part)) rects.push_back(part);
}

Damage SceneDamage(const Scene& before, const Scene& after, const Fonts& fonts, bool menuBefore, bool menuAfter) {
  Damage damage;
  if (before.screenWidth != after.screenWidth || before.screenHeight != after.screenHeight) {
    damage.whole = true;
    return damage;
  }
  int w = static_cast<int>(after.screenWidth), h = static_cast<int>(after.screenHeight);
  // Both lists hold the same handles, each in its own scene's stacking order, so one rank indexes
  // both. Frames that came or went are left out and cannot make the others look restacked.
  std::vector<WindowHandle> orderBefore = Shared(before, after), orderAfter = Shared(after, before);
  // Something differs, even where it has no place of its own to draw (a menu's items).
  bool changed = before.active != after.active || before.frames.size() != after.frames.size();
  for (std::size_t rank = 0; rank < orderAfter.size(); ++rank) {
    const SceneFrame& now = *after.Frame(orderAfter[rank]);
    const SceneFrame& was = *before.Frame(orderAfter[rank]);
    // From A, B, C to A, C, B, rank 0 agrees and only B and C count as restacked; from A, B, C to
    // B, C, A all three do.
    bool restacked = orderBefore[rank] != orderAfter[rank];
    // True both for the frame that lost the activation and for the one that gained it.
    bool activated = (before.active == now.frame.handle) != (after.active == now.frame.handle);
    if (restacked || activated || !(now.frame == was.frame) || !SameControls(now, was)) {
      changed = true;
      damage.Add(FramePlace(before, was, fonts), w, h);
      damage.Add(FramePlace(after, now, fonts), w, h);
      continue;
    }
    for (std::size_t i = 0; i < now.controls.size(); ++i) {
      if (now.controls[i] == was.controls[i]) continue;
      changed = true;
      damage.Add(ControlPlace(before, was, was.controls[i]), w, h);
      damage.Add(ControlPlace(after, now, now.controls[i]), w, h);
    }
  }
  // Frames that came or went.
  for (const SceneFrame& f : after.frames)
    if (!before.Frame(f.frame.handle)) damage.Add(FramePlace(after, f, fonts), w, h);
  for (const SceneFrame& f : before.frames)
    if (!after.Frame(f.frame.handle)) damage.Add(FramePlace(before, f, fonts), w, h);
  // The menu lies above every frame: it is redrawn when it opens or closes, and with any change
  // while it is open, since its look follows the active frame.
  if ((menuBefore || menuAfter) && (menuBefore != menuAfter || changed || !damage.rects.empty())) {
    auto addMenu = [&](const Scene& scene, bool open) {
      // A scene without an active frame has no place for a menu, so nothing is added for it.
      if (const SceneFrame* active = scene.Frame(scene.active); active && open)
        damage.Add(MenuRect(fonts, ClientRect(scene, active->frame)), w, h);
    };
    addMenu(before, menuBefore);
    addMenu(after, menuAfter);
  }
  return damage;
}

namespace {

// Where an icon lies on the screen as `view` and `state` draw it: its cell on the desktop, or its
// folder window's whole place (its cell cut to it would do, but a folder redraws cheaply).
std::optional<SDL_Rect> IconPlace(const DesktopView& view, const ScreenState& state, ObjectHandle handle) {
  for (std::size_t i = 0; i < view.icons.size(); ++i)
    if (view.icons[i].handle == handle) return DesktopIconRect(state, static_cast<int>(i), view.icons[i]);
  for (std::size_t i = 0; i < view.folders.size(); ++i)
    for (const DesktopIcon& item : view.folders[i].items)
      if (item.handle == handle) return FolderWindowRect(state, static_cast<int>(i), view.folders[i]);
  return std::nullopt;
}

// The window of an open folder, where a drop target's frame is drawn.
std::optional<SDL_Rect> FolderWindowPlace(const DesktopView& view, const ScreenState& state, ObjectHandle handle) {
  for (std::size_t i = 0; i < view.folders.size(); ++i)
    if (view.folders[i].handle == handle) return FolderWindowRect(state, static_cast<int>(i), view.folders[i]);
  return std::nullopt;
}

}  // namespace

void DesktopDamage(const DesktopView& before, const DesktopView& after, const ScreenState& stateBefore,
                   const ScreenState& stateAfter, const Fonts& fonts, int screenWidth, int screenHeight, Damage* damage) {
  auto add = [&](const SDL_Rect& r) { damage->Add(r, screenWidth, screenHeight); };
  for (std::size_t i = 0; i < std::max(before.icons.size(), after.icons.size()); ++i) {
    int index = static_cast<int>(i);
    bool was = i < before.icons.size(), is = i < after.icons.size();
    SDL_Rect cellBefore = was ? DesktopIconRect(stateBefore, index, before.icons[i]) : SDL_Rect{};
    SDL_Rect cellAfter = is ? DesktopIconRect(stateAfter, index, after.icons[i]) : SDL_Rect{};
    if (was && is && before.icons[i] == after.icons[i] && SDL_RectEquals(&cellBefore, &cellAfter)) continue;
    if (was) add(cellBefore);
    if (is) add(cellAfter);
  }
  for (std::size_t i = 0; i < std::max(before.folders.size(), after.folders.size()); ++i) {
    int index = static_cast<int>(i);
    bool was = i < before.folders.size(), is = i < after.folders.size();
    SDL_Rect placeBefore = was ? FolderWindowRect(stateBefore, index, before.folders[i]) : SDL_Rect{};
    SDL_Rect placeAfter = is ? FolderWindowRect(stateAfter, index, after.folders[i]) : SDL_Rect{};
    // The front folder window's title shows whether the desktop has the keys: a window that
    // comes or goes in front, or the keys that move, change the one before it too.
    bool frontBefore = stateBefore.desktopActive && i + 1 == before.folders.size();
    bool frontAfter = stateAfter.desktopActive && i + 1 == after.folders.size();
    bool same = was && is && before.folders[i] == after.folders[i] && SDL_RectEquals(&placeBefore, &placeAfter) &&
                frontBefore == frontAfter &&
                FolderFirstRow(stateBefore, fonts, index, before.folders[i]) ==
                    FolderFirstRow(stateAfter, fonts, index, after.folders[i]);
    if (same) continue;
    if (was) add(placeBefore);
    if (is) add(placeAfter);
  }
  if (stateBefore.selected != stateAfter.selected) {
    for (auto place : {IconPlace(before, stateBefore, stateBefore.selected), IconPlace(after, stateAfter, stateAfter.selected)})
      if (place) add(*place);
  }
  if (stateBefore.dropTarget != stateAfter.dropTarget) {
    // A folder can be both an icon and an open window: either shows it as the target.
    for (auto place : {IconPlace(before, stateBefore, stateBefore.dropTarget),
                       IconPlace(after, stateAfter, stateAfter.dropTarget),
                       FolderWindowPlace(before, stateBefore, stateBefore.dropTarget),
                       FolderWindowPlace(after, stateAfter, stateAfter.dropTarget)})
      if (place) add(*place);
  }
  if (!(stateBefore.dragged == stateAfter.dragged)) {
    for (const DraggedIcon& d : {stateBefore.dragged, stateAfter.dragged})
      if (d.handle) add({d.x, d.y, kIconCellWidth, kIconCellHeight});
  }
  if (!(stateBefore.iconMenu == stateAfter.iconMenu)) {
    if (stateBefore.iconMenu.handle) add(IconMenuRect(fonts, stateBefore));
    if (stateAfter.iconMenu.handle) add(IconMenuRect(fonts, stateAfter));
  }
}

void Coalesce(std::vector<SDL_Rect>* rects, std::size_t most) {
  auto touch = [](const SDL_Rect& a, const SDL_Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
  };
  // Each merge restarts the search, since the grown box may now touch a rectangle already passed
  // over. Every round but the last removes one rectangle, so the loop ends. Shared edges count as
  // touching: {0, 0, 10, 10} and {10, 0, 5, 10} become {0, 0, 15, 10}.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects->size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects->size() && !merged; ++j)
        if (touch((*rects)[i], (*rects)[j])) {
          SDL_UnionRect(&(*rects)[i], &(*rects)[j], &(*rects)[i]);
          rects->erase(rects->begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
  // An empty list always returns here, so front() below has an element to read.
  if (rects->size() <= most) return;
  SDL_Rect all = rects->front();
  for (const SDL_Rect& r : *rects) SDL_UnionRect(&all, &r, &all);
  *rects = {all};
}

}  // namespace arvos::display::gui
