// What the desktop shows of the shell: the desktop's own objects as icons, and each opened folder
// with what it holds. Read from the shell when a display draws, so that a display that shows no
// desktop (headless) pays nothing for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "arvos/shell.h"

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

struct DesktopIcon {
  ObjectHandle handle = 0;
  std::string className;
  std::string title;  // in the host's code page, as stored
  bool isFolder = false;
  IconPicture picture;

  bool operator==(const DesktopIcon&) const = default;
};

struct OpenFolder {
  ObjectHandle handle = 0;
  std::string title;
  std::vector<DesktopIcon> items;  // in handle order

  bool operator==(const OpenFolder&) const = default;
};

struct DesktopView {
  std::vector<DesktopIcon> icons;    // the desktop's own objects, in handle order
  std::vector<OpenFolder> folders;   // opened folders, the most recently opened last
};

// The desktop as the shell holds it now; empty when the host has no shell.
DesktopView ReadDesktop();

// What a display needs of the desktop: a display that shows titles only (the terminal) has no
// modules loaded for pictures it cannot draw. With pictures as they come, the pictures of modules
// not loaded yet are empty for now: the modules are loaded (and tried) on the host's threads, and
// the version moves as each arrives, so that a display's thread never waits for a trial.
enum class DesktopDetail { kWithPictures, kPicturesAsTheyCome, kTitlesOnly };
DesktopView ReadDesktop(DesktopDetail detail);

// A number that changes whenever the shell's objects change, a folder opens or closes or a
// picture arrives, so that a display redraws the desktop only then.
std::uint64_t DesktopVersion();

// Called (from any thread) after every change of the desktop; the display wakes up for it. One
// watcher at a time; nullptr stops watching.
void WatchDesktop(std::function<void()> changed);

// A person opened an icon (a double click): a folder opens as a window; other objects open as
// the shell opens them. False for an unknown handle.
bool OpenDesktopObject(ObjectHandle handle);

// A person closed an opened folder's window.
void CloseFolder(ObjectHandle handle);

}  // namespace arvos::display
