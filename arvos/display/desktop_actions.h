// What a person does with the desktop's objects, the same from every display: open, delete, drag
// and drop, and leave a folder's window somewhere. The shell carries each out in its own
// transaction. What asks the person first or tells them something shows a box on a window
// thread of the host's, so that the display's thread goes on drawing it; these calls never wait
// for the person.
#pragma once

#include "arvos/display/desktop_view.h"

namespace arvos::display {

// The boxes' ids, by which a transcript or a test knows them.
inline constexpr std::uint32_t kConfirmDeleteBox = 0xA001;
inline constexpr std::uint32_t kNotRegisteredBox = 0xA002;

// A person opened an icon (Enter, a double click): a folder opens as a window; a template makes
// a new object of its class on the desktop; an object whose class is not registered does not
// open, and a box says so; any other opens as the shell opens it (its class's opened hook). False
// for an unknown handle or the desktop, and when nothing opened or was made.
bool OpenDesktopObject(ObjectHandle handle);

// A person asked to delete an object (Delete, or the menu of the right button): a box asks "Are
// you sure...", and on Yes the shell destroys it, a folder with what it holds, its class's
// destroyed hook run where the class is registered. False for an unknown handle or the desktop.
bool AskToDeleteDesktopObject(ObjectHandle handle);

// A person dropped an icon into `folder` (Shell::kDesktop for the desktop itself) with its cell
// at `place` (unset: where the display lays it out). Dropped into the folder that holds it, it
// only takes its new place; into another, the object moves there, except a template, which
// stays and makes a new object of its class there instead. False when refused: no such object,
// `folder` no folder, or a folder dropped into itself or one it holds.
bool DropDesktopObject(ObjectHandle handle, ObjectHandle folder, Place place);

// A folder's window was moved or resized: kept with the folder, so the next start shows it there.
bool PlaceFolderWindow(ObjectHandle folder, Place window);

}  // namespace arvos::display
