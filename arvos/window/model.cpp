/*
 * Holds the windows in a map by handle, with a stack of modal frames, a stacking order and a flag
 * for which side, shell or program, has the keys, and copies them into scenes for the displays.
 * The methods of Windows take no lock: they run inside Model::Read, Change or HandOver, which hold
 * it. Frames and controls refer to each other by handle in both directions, so a change must leave
 * both ends in agreement; Broken checks this and the other rules. The observer has a mutex of its
 * own, so fetching it does not need the model lock.
 */
#include "arvos/window/model.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "arvos/window/control_kinds.h"

namespace arvos {

void CheckFailed(const char* file, int line, const std::string& words) {
  std::string text = std::string("arvos: broken rule at ") + file + ":" + std::to_string(line) + ": " + words + "\n";
  // Written straight to the descriptor, since abort need not flush buffered output.
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
  std::abort();
}

}  // namespace arvos

namespace arvos::window {
namespace {

std::string Named(WindowHandle handle) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", handle);
  return text;
}

// The first rule a frame and its children break; empty when they keep them all.
std::string FrameBroken(const Windows& windows, const Window& frame) {
  // Checks the link from frame to child; ControlBroken checks the way back, so a control missing
  // from its frame's list is found as well.
  for (WindowHandle child : frame.children) {
    const Window* c = windows.Find(child);
    if (!c) return "frame " + Named(frame.handle) + " lists " + Named(child) + ", which does not exist";
    if (c->parent != frame.handle)
      return "frame " + Named(frame.handle) + " lists " + Named(child) + ", whose parent is " + Named(c->parent);
  }
  if (frame.focus && std::find(frame.children.begin(), frame.children.end(), frame.focus) == frame.children.end())
    return "the focus " + Named(frame.focus) + " of frame " + Named(frame.handle) + " is none of its controls";
  // Add and Raise count up before they assign, so the first place given is 1 and 0 means the frame
  // never got one.
  if (frame.z == 0) return "frame " + Named(frame.handle) + " has no place in the stacking order";
  return {};
}

std::string ControlBroken(const Windows& windows, const Window& control) {
  const Window* parent = windows.Find(control.parent);
  if (!parent || parent->kind != WindowKind::kFrame)
    return "control " + Named(control.handle) + " has no frame " + Named(control.parent);
  if (std::find(parent->children.begin(), parent->children.end(), control.handle) == parent->children.end())
    return "control " + Named(control.handle) + " is not listed by its frame " + Named(control.parent);
  const ControlBehaviour& kind = BehaviourOf(control.kind);
  // The behaviour's initial state shows which alternative a control of this kind must hold.
  if (control.state.index() != kind.state.index())
    return "control " + Named(control.handle) + " keeps the state of another kind";
  // The check is optional for a kind; its words continue the sentence begun with the control's
  // name.
  std::string broken = kind.broken ? kind.broken(control) : std::string();
  return broken.empty() ? broken : "control " + Named(control.handle) + " " + broken;
}

}  // namespace

Model& Model::Get() {
  // Never destroyed: a display thread may read it until the process is gone, after the
  // static destructors have run.
  static Model* model = new Model;
  return *model;
}

Window* Windows::Find(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.get();
}

const Window* Windows::Find(WindowHandle handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Files the window but does not link it: for a control, the caller must set the parent and add the
// handle to the frame's children within the same change, or Broken reports it. Handles count up
// from 0x100 and are not given back by Remove. A new frame starts on top.
WindowHandle Windows::Add(std::unique_ptr<Window> window) {
  WindowHandle handle = next_++;
  window->handle = handle;
  if (window->kind == WindowKind::kFrame) window->z = ++topZ_;
  windows_.emplace(handle, std::move(window));
  return handle;
}

void Windows::Remove(WindowHandle handle) {
  Window* window = Find(handle);
  if (!window) return;
  // Walks a copy, because each child removed erases itself from the list of its parent.
  for (WindowHandle child : std::vector<WindowHandle>(window->children)) Remove(child);
  if (Window* parent = Find(window->parent)) {
    std::erase(parent->children, handle);
    // A focus left on a removed control would break the rule that it is one of the frame's own.
    if (parent->focus == handle) parent->focus = 0;
  }
  std::erase(modal_, handle);
  windows_.erase(handle);
}

std::vector<Window*> Windows::Frames() {
  std::vector<Window*> frames;
  for (const auto& [handle, window] : windows_)
    if (window->kind == WindowKind::kFrame) frames.push_back(window.get());
  return frames;
}

// Collects the handles first, since Remove erases from the map being walked. Controls go with
// their frames.
void Windows::RemoveServedBy(const Queue* queue) {
  std::vector<WindowHandle> frames;
  for (const auto& [handle, window] : windows_)
    if (window->queue == queue && window->kind == WindowKind::kFrame) frames.push_back(handle);
  for (WindowHandle frame : frames) Remove(frame);
}

Window* Windows::Control(WindowHandle frame, std::uint32_t id) {
  return const_cast<Window*>(static_cast<const Windows*>(this)->Control(frame, id));
}

const Window* Windows::Control(WindowHandle frame, std::uint32_t id) const {
  const Window* window = Find(frame);
  if (!window) return nullptr;
  // If ids repeat, the first child in list order wins.
  for (WindowHandle child : window->children) {
    const Window* control = Find(child);
    if (control && control->id == id) return control;
  }
  return nullptr;
}

Window* Windows::FrameOf(Window* window) {
  return const_cast<Window*>(static_cast<const Windows*>(this)->FrameOf(window));
}

// Climbs the parents until it meets a frame; null in, or a parent that does not exist, gives null.
const Window* Windows::FrameOf(const Window* window) const {
  while (window && window->kind != WindowKind::kFrame) window = Find(window->parent);
  return window;
}

// Old places are not reused: of frames at 1, 2 and 3, raising the first gives 4 and leaves a gap,
// but no two share a place.
void Windows::Raise(Window& frame) { frame.z = ++topZ_; }

// The frame's modal flag must be set by the end of the same change, as Broken refuses a stacked
// frame without it.
void Windows::PushModal(WindowHandle frame) {
  modal_.push_back(frame);
  const Window* w = Find(frame);
  if (!w) return;
  // Must come before shellActive_ is overwritten: it records that the keys were the desktop's
  // until now.
  if (shellActive_ && !w->shell) tookFromShell_.insert(frame);
  shellActive_ = w->shell;
}

// A program's window that took the keys from the desktop (a module's window opened from it)
// gives them back when it was the program's last.
void Windows::PopModal(WindowHandle frame) {
  // Off the stack first, or Innermost below would still find this frame and the keys would not go
  // back. They also stay put if the program's side has already lost them.
  std::erase(modal_, frame);
  if (tookFromShell_.erase(frame) && !shellActive_ && Innermost(false) == 0) shellActive_ = true;
}

WindowHandle Windows::Innermost(bool shell) const {
  for (auto it = modal_.rbegin(); it != modal_.rend(); ++it)
    if (const Window* w = Find(*it); w && w->shell == shell) return *it;
  return 0;
}

// The fallback goes one way: a program side with nothing up yields to the shell's window, while a
// shell side with nothing up gives 0, even if the program has windows.
WindowHandle Windows::Active() const {
  if (WindowHandle mine = Innermost(shellActive_)) return mine;
  return shellActive_ ? 0 : Innermost(true);
}

void Windows::Activate(WindowHandle frame) {
  const Window* w = frame ? Find(frame) : nullptr;
  // An unknown handle changes nothing, unlike 0, which stands for the desktop.
  if (frame && !w) return;
  shellActive_ = w ? w->shell : true;
  // Raises the window that has the keys, not necessarily the one pressed: a press on a disabled
  // owner brings its modal window forward.
  if (Window* front = Find(Active())) Raise(*front);
}

bool Windows::DesktopEnabled() const {
  for (WindowHandle handle : modal_)
    if (const Window* w = Find(handle); w && w->shell) return false;
  return true;
}

void Windows::SetScreenSize(unsigned width, unsigned height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

std::string Windows::Broken() const {
  std::set<unsigned> zs;
  for (const auto& [handle, window] : windows_) {
    if (window->handle != handle) return "window " + Named(handle) + " is filed under another handle";
    std::string broken = window->kind == WindowKind::kFrame ? FrameBroken(*this, *window) : ControlBroken(*this, *window);
    if (!broken.empty()) return broken;
    // insert reports whether the place was new, so the second frame with the same z is caught.
    if (window->kind == WindowKind::kFrame && !zs.insert(window->z).second)
      return "two frames share the stacking place " + std::to_string(window->z);
  }
  std::set<WindowHandle> seen;
  for (WindowHandle handle : modal_) {
    const Window* w = Find(handle);
    if (!w || w->kind != WindowKind::kFrame) return "the modal stack holds " + Named(handle) + ", which is no frame";
    if (!w->modal) return "the modal stack holds " + Named(handle) + ", whose loop does not run";
    if (!seen.insert(handle).second) return "the modal stack holds " + Named(handle) + " twice";
  }
  return {};
}

// The copy stays usable after the lock is let go, but does not follow later changes.
std::optional<Window> Model::Copy(WindowHandle handle) const {
  return Read([&](const Windows& windows) -> std::optional<Window> {
    const Window* w = windows.Find(handle);
    if (!w) return std::nullopt;
    return *w;
  });
}

Scene Model::SceneOf(const Windows& windows) {
  Scene scene;
  scene.active = windows.Active();
  scene.desktopEnabled = windows.DesktopEnabled();
  scene.desktopKeys = windows.DesktopHasKeys();
  scene.modal = windows.ModalWindows();
  scene.pointer = windows.Pointer();
  scene.screenWidth = windows.ScreenWidth();
  scene.screenHeight = windows.ScreenHeight();
  scene.refusals = windows.refusals_;
  scene.refusedField = windows.refusedField_;
  for (const auto& [handle, window] : windows.windows_) {
    // A hidden frame is left out together with its controls.
    if (window->kind != WindowKind::kFrame || !window->Visible()) continue;
    SceneFrame frame{*window, {}};
    for (WindowHandle child : window->children)
      if (const Window* control = windows.Find(child)) frame.controls.push_back(*control);
    scene.frames.push_back(std::move(frame));
  }
  // Lowest first, so drawing in this order leaves the topmost frame on top. The places differ, so
  // the order is definite.
  std::sort(scene.frames.begin(), scene.frames.end(),
            [](const SceneFrame& a, const SceneFrame& b) { return a.frame.z < b.frame.z; });
  return scene;
}

Scene Model::Snapshot() const { return Read(&SceneOf); }

// A change notifies after it lets the lock go: one made before the hand-over may still be on its
// way to either observer, so it is in the scene as well.
void Model::HandOver(std::shared_ptr<ModelObserver> observer, const std::function<void(const Scene&)>& standing) {
  // Held across both steps, so no change can fall between the scene and the new observer. The
  // observer's mutex is taken inside this one; code holding that one must not then ask for the
  // model's.
  std::lock_guard lock(mutex_);
  standing(SceneOf(windows_));
  SetObserver(std::move(observer));
}

void Model::SetObserver(std::shared_ptr<ModelObserver> observer) {
  std::lock_guard lock(observerMutex_);
  // If this drops the last reference to the old observer, its destructor runs with the mutex held
  // and must not call Observer or Notify.
  observer_ = std::move(observer);
}

// Returns a shared copy, so Notify makes its call with no lock held and the observer still alive.
std::shared_ptr<ModelObserver> Model::Observer() const {
  std::lock_guard lock(observerMutex_);
  return observer_;
}

}  // namespace arvos::window
