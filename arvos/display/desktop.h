// What the desktop shows of the shell: the desktop's own objects as icons, and each opened folder
// with what it holds. Read from the shell when a display draws, so that a display that shows no
// desktop (headless) pays nothing for it.
#pragma once

#include <cstdint>
#include <functional>

#include "arvos/display/desktop_view.h"

namespace arvos::display {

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
// The desktop follows the shell's changes from now on, so that the order of opening is known
// when a display first reads the desktop: for the host's start (StartHost).
void ObserveShell();

// A person clicked an opened folder's window: it comes to the front, above the others.
void RaiseFolder(ObjectHandle handle);

// A person closed an opened folder's window.
void CloseFolder(ObjectHandle handle);

}  // namespace arvos::display
