// What the displays show, as values: a copy of the window model taken under its lock
// (Model::Snapshot), read and drawn without it.
#pragma once

#include <vector>

#include "arvos/window/window.h"

namespace arvos::window {

struct SceneFrame {
  Window frame;
  std::vector<Window> controls;  // its children, in keyboard order
};

struct Scene {
  std::vector<SceneFrame> frames;  // the visible frames, bottom to top
  WindowHandle active = 0;         // the window that has the keys; 0 for none
  bool desktopEnabled = true;      // the desktop takes the pointer: no window of the shell's own is up
  bool desktopKeys = true;         // and the keys: the shell's side is active
  std::vector<WindowHandle> modal; // the modal windows up, innermost last
  PointerHandle pointer = kPointerArrow;
  unsigned screenWidth = 0, screenHeight = 0;
  // Keys that fields refused (a character past the field's limit or outside the code page),
  // counted for the process's life, and the field that refused the last: a display that sees
  // the count grow shows the refusal once.
  unsigned long refusals = 0;
  WindowHandle refusedField = 0;

  // A visible frame of the scene, or null.
  const SceneFrame* Frame(WindowHandle handle) const {
    for (const SceneFrame& f : frames)
      if (f.frame.handle == handle) return &f;
    return nullptr;
  }
  // A control of a visible frame, or null.
  const Window* Control(WindowHandle frame, WindowHandle handle) const {
    if (const SceneFrame* f = Frame(frame))
      for (const Window& c : f->controls)
        if (c.handle == handle) return &c;
    return nullptr;
  }
};

}  // namespace arvos::window
