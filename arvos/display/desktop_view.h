// The desktop as a display draws it: values read from the shell, which the window's module takes
// without seeing the shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arvos/object_handle.h"

namespace arvos::display {

// An icon picture in the 16 standard colours, one byte (0-15) a pixel, rows from the top; empty
// when the object's class gives none (the display then draws its own generic picture).
struct IconPicture {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const IconPicture&) const = default;
};

// The icon of a module that its classes' objects show when they name none of their own.
inline constexpr std::uint32_t kClassIconNumber = 1;

// Where a person last left something on the desktop, in the window's pixels: an icon's place
// (x, y of its cell's top left corner, from the top left of the desktop or of its folder's
// inside), or a folder window's (x, y of its top left corner on the desktop, and its size).
// `set` false: never placed, the display lays it out itself.
struct Place {
  bool set = false;
  int x = 0, y = 0, w = 0, h = 0;

  bool operator==(const Place&) const = default;
};

struct DesktopIcon {
  ObjectHandle handle = 0;
  std::string className;
  std::string title;  // in the host's code page, as stored
  bool isFolder = false;
  IconPicture picture;
  bool isTemplate = false;
  // False when the object's class is no longer registered: it shows with the generic picture,
  // and opening it is refused.
  bool registered = true;
  Place place;

  bool operator==(const DesktopIcon&) const = default;
};

struct OpenFolder {
  ObjectHandle handle = 0;
  std::string title;
  std::vector<DesktopIcon> items;  // in handle order
  Place window;

  bool operator==(const OpenFolder&) const = default;
};

struct DesktopView {
  std::vector<DesktopIcon> icons;    // the desktop's own objects, in handle order
  std::vector<OpenFolder> folders;   // opened folders, the most recently opened last

  bool operator==(const DesktopView&) const = default;
};

}  // namespace arvos::display
