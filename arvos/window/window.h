// One window of the model: a frame or a control, with the state the displays show.
#pragma once

#include <cstddef>
#include <cstdint>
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

  bool operator==(const MenuItem&) const = default;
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
  // One of the desktop shell's own windows (a question it asks): made on a thread the shell
  // started; modal to the desktop, never to a program's windows.
  bool shell = false;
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
  // A control a person can put the focus on: shown, enabled, and neither a label nor a menu.
  bool TakesFocus() const { return Visible() && Enabled() && kind != WindowKind::kMenu && kind != WindowKind::kStatic; }
  // One that Tab also stops at.
  bool TabStop() const { return TakesFocus() && (style & kStyleTabStop); }

  // Every field alike: a display redraws a window that differs in any of them.
  bool operator==(const Window&) const = default;
};

}  // namespace arvos::window
