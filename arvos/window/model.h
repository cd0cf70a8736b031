// The window model: every window of the process, under one lock that the model takes itself.
// Control state (texts, enabled, check state, focus) changes under that lock from any thread,
// through Model::Change; window procedures run on their own thread and never under it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "arvos/window/check.h"
#include "arvos/window/messages.h"
#include "arvos/window/scene.h"
#include "arvos/window/templates.h"
#include "arvos/window/units.h"

namespace arvos::window {

// Observers of the model: the display. Called after the change, outside the model lock.
class ModelObserver {
 public:
  virtual ~ModelObserver() = default;
  virtual void Changed() {}                                      // anything to redraw
  virtual void DialogShown(WindowHandle) {}                      // a modal loop starts
  virtual void DialogDismissed(WindowHandle, Result) {}
  virtual void TextChanged(WindowHandle) {}                      // a control's or title's text
  virtual void Idle(Queue*) {}                                   // the queue's thread waits for input
};

// The windows of the model, reached only inside Model::Read and Model::Change, that is with the
// model's lock held. Pointers to windows are good until the lock is let go.
class Windows {
 public:
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // The window of a handle, or null.
  Window* Find(WindowHandle handle);
  const Window* Find(WindowHandle handle) const;
  WindowHandle Add(std::unique_ptr<Window> window);
  // Removes a window and its children.
  void Remove(WindowHandle handle);
  // Removes every window served by a queue.
  void RemoveServedBy(const Queue* queue);
  // Every frame, in no particular order.
  std::vector<Window*> Frames();
  // A frame's control with the given id, or null.
  Window* Control(WindowHandle frame, std::uint32_t id);
  const Window* Control(WindowHandle frame, std::uint32_t id) const;
  // The frame a window belongs to (itself for a frame), or null.
  Window* FrameOf(Window* window);
  const Window* FrameOf(const Window* window) const;
  // Puts a frame above every other.
  void Raise(Window& frame);

  // The modal windows up, innermost last. The program and the desktop's shell each have their
  // own: a modal window disables its owner chain only, and the desktop only while one of the
  // shell's own windows is up. A window whose loop starts takes the keys.
  const std::vector<WindowHandle>& ModalWindows() const { return modal_; }
  void PushModal(WindowHandle frame);
  void PopModal(WindowHandle frame);
  // The window that has the keys: the innermost modal window of the side a person made active
  // (or whose window came up last); 0 when that is the shell's and none of its windows is up
  // (the desktop has the keys), or the program's and none is up at all.
  WindowHandle Active() const;
  // The innermost modal window of the shell's side or the program's; 0 for none.
  WindowHandle Innermost(bool shell) const;
  // A person pressed on `frame`, or on the desktop (0): its side becomes the active one, and the
  // window that then has the keys comes to the front.
  void Activate(WindowHandle frame);
  // Whether the desktop takes the pointer (none of the shell's own windows is up), and the keys
  // too (and the shell's side is the active one).
  bool DesktopEnabled() const;
  bool DesktopHasKeys() const { return shellActive_ && DesktopEnabled(); }

  PointerHandle Pointer() const { return pointer_; }
  void SetPointer(PointerHandle pointer) { pointer_ = pointer; }
  unsigned ScreenWidth() const { return screenWidth_; }
  unsigned ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(unsigned width, unsigned height);
  // A field refused a key: counted for the displays, which show it.
  void Refuse(WindowHandle field) {
    ++refusals_;
    refusedField_ = field;
  }
  // How templates are laid out in pixels: the display's mapping, for windows made from now on.
  const DialogUnits& Units() const { return units_; }
  void SetUnits(const DialogUnits& units) { units_ = units; }

  // The first rule of the model that does not hold, in words; empty when all hold.
  std::string Broken() const;

 private:
  friend class Model;
  Windows() = default;

  std::map<WindowHandle, std::unique_ptr<Window>> windows_;
  std::vector<WindowHandle> modal_;
  // The keys are the program's until a person presses on the desktop (or the desktop shows
  // alone), so that keys typed ahead of a program's first window never act on the desktop.
  bool shellActive_ = false;
  // The program's modal windows that came up while the desktop had the keys.
  std::set<WindowHandle> tookFromShell_;
  WindowHandle next_ = 0x100;
  unsigned topZ_ = 0;
  PointerHandle pointer_ = kPointerArrow;
  unsigned screenWidth_ = 1024, screenHeight_ = 768;
  unsigned long refusals_ = 0;
  WindowHandle refusedField_ = 0;
  DialogUnits units_;
};

class Model {
 public:
  Model() = default;
  static Model& Get();

  // Runs `read` on the windows under the lock and returns its answer.
  template <typename Reader>
  auto Read(Reader read) const {
    std::lock_guard lock(mutex_);
    return read(static_cast<const Windows&>(windows_));
  }
  // Runs `change` on the windows under the lock and returns its answer; in checked builds the
  // rules of the model are checked before the lock is let go.
  template <typename Changer>
  auto Change(Changer change) {
    std::lock_guard lock(mutex_);
    Checked checked(windows_);
    return change(windows_);
  }

  // A copy of a window as it is now; empty for none.
  std::optional<Window> Copy(WindowHandle handle) const;
  // What the displays show, copied under the lock.
  Scene Snapshot() const;

  // The display; null for none. The observer is shared, so that one being replaced stays alive
  // for the calls already on their way to it.
  void SetObserver(std::shared_ptr<ModelObserver> observer);
  // Makes `observer` the display and hands `standing` what the displays show at that moment,
  // under the lock: every change is in that scene or told to the new observer (or both, for one
  // whose telling was on its way). `standing` must not call the model.
  void HandOver(std::shared_ptr<ModelObserver> observer, const std::function<void(const Scene&)>& standing);
  std::shared_ptr<ModelObserver> Observer() const;

 private:
  // What the displays show, from the windows; under the lock.
  static Scene SceneOf(const Windows& windows);

  // Checks the rules when a change ends, in the builds that check them.
  struct Checked {
    explicit Checked(const Windows& windows) : windows_(windows) {}
    ~Checked() { ARVOS_CHECK_MODEL(windows_); }
    const Windows& windows_;
  };

  mutable std::mutex mutex_;
  Windows windows_;
  mutable std::mutex observerMutex_;
  std::shared_ptr<ModelObserver> observer_;
};

// Tells the display, if there is one: `Notify(&ModelObserver::Changed)`.
template <typename... Args, typename... Given>
void Notify(void (ModelObserver::*call)(Args...), Given&&... given) {
  if (auto observer = Model::Get().Observer()) ((*observer).*call)(std::forward<Given>(given)...);
}

}  // namespace arvos::window
