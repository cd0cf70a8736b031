// The window model: every window of the process, under one lock. Control state (texts,
// enabled, check state, focus) changes directly under that lock from any thread; window
// procedures run on their own thread and never under it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "arvos/window/messages.h"
#include "arvos/window/templates.h"

namespace arvos::window {

class Queue;

enum class WindowKind { kFrame, kStatic, kEntryField, kButton, kMenu };

struct MenuItem {
  std::uint32_t id = 0;
  std::string text;
  std::uint32_t attributes = 0;
  std::vector<MenuItem> submenu;
};

struct Window {
  WindowHandle handle = 0;
  WindowKind kind = WindowKind::kFrame;
  std::uint32_t id = 0;  // control id; for a frame its template id
  WindowHandle parent = kDesktopWindow;
  WindowHandle owner = 0;
  Queue* queue = nullptr;  // the queue of the thread that created it
  std::string text;
  std::uint32_t style = 0;
  std::uint32_t frameFlags = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // pixels; a control's from its frame's lower left corner
  bool checked = false;

  // Frames.
  Procedure procedure = nullptr;
  std::vector<WindowHandle> children;  // in keyboard order
  WindowHandle focus = 0;
  bool dismissed = false;
  Result result = 0;
  bool modal = false;  // its modal loop runs
  std::uint32_t boxId = 0;      // message boxes: the box identifier
  std::uint32_t boxStyle = 0;   // message boxes: the style words
  bool isMessageBox = false;
  int disabledBy = 0;  // modal windows it owns that are up
  unsigned z = 0;      // stacking order among frames: higher is on top

  // Static bitmaps.
  std::uint32_t bitmap = 0;
  // Entry fields.
  std::size_t caret = 0;
  std::size_t anchor = 0;  // the selection runs from here to the caret; none when they are equal
  std::size_t limit = 1023;
  // Menus.
  std::vector<MenuItem> items;

  bool Visible() const { return style & kStyleVisible; }
  bool Enabled() const { return !(style & kStyleDisabled) && disabledBy == 0; }
};

// Pixels of one dialog unit: a cell of 8 x 16 pixels holds 4 x 8 units.
inline constexpr int kPixelsPerUnitX = 2;
inline constexpr int kPixelsPerUnitY = 2;

// Observers of the model: the display. Called after the change, outside the model lock.
class ModelObserver {
 public:
  virtual ~ModelObserver() = default;
  virtual void Changed() {}                                      // anything to redraw
  virtual void DialogShown(WindowHandle) {}                      // a modal loop starts
  virtual void DialogDismissed(WindowHandle, Result) {}
  virtual void TextChanged(WindowHandle) {}                      // a control's or title's text
  virtual void Idle() {}                                         // a loop waits for input
};

class Model {
 public:
  static Model& Get();

  std::mutex& Lock() { return mutex_; }
  // The window of a handle, or null; the caller holds Lock().
  Window* Find(WindowHandle handle);
  WindowHandle Add(std::unique_ptr<Window> window);
  // Removes a window and its children; the caller holds Lock().
  void Remove(WindowHandle handle);
  // Every frame, in no particular order; the caller holds Lock().
  std::vector<Window*> Frames();
  // Removes every window served by a queue; the caller holds Lock().
  void RemoveServedBy(const Queue* queue);
  // A frame's control with the given id, or null; the caller holds Lock().
  Window* Control(WindowHandle frame, std::uint32_t id);
  // The frame a window belongs to (itself for a frame).
  Window* FrameOf(Window* window);

  // The modal windows up, innermost last; the caller holds Lock().
  std::vector<WindowHandle>& ModalStack() { return modal_; }
  WindowHandle Active();

  PointerHandle pointer = kPointerArrow;
  unsigned topZ = 0;
  unsigned screenWidth = 1024, screenHeight = 768;

  void SetObserver(ModelObserver* observer) { observer_ = observer; }
  ModelObserver& Observer() { return observer_ ? *observer_ : nullObserver_; }

 private:
  std::mutex mutex_;
  std::map<WindowHandle, std::unique_ptr<Window>> windows_;
  std::vector<WindowHandle> modal_;
  WindowHandle next_ = 0x100;
  ModelObserver nullObserver_;
  ModelObserver* observer_ = nullptr;
};

}  // namespace arvos::window
