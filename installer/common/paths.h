// Bounded path building for start-up: the default targets beside the window-system library,
// and the sources beside the installer itself.
#pragma once

#include <cstddef>

// Copies `text` into `destination` of `size` bytes; false (and an empty destination) when it
// does not fit, so a path is never cut into another path.
bool CopyPath(char* destination, std::size_t size, const char* text);
// Appends `text`; false (and the destination unchanged) when it does not fit.
bool AppendPath(char* destination, std::size_t size, const char* text);
// Cuts a path at its last "\" (dropped, with what follows); false when there is none.
bool CutAtLastSeparator(char* path);
// Upper-cases the ASCII letters a to z; every other byte stays.
void UpperCaseAscii(char* text);

// Fills the six default paths of InstallerState from the window-system library's file name
// and argument 0, as start-up does when the library loads; a path that cannot be computed, or
// would not fit, is left empty.
void ComputeDefaultPaths(const char* windowLibraryPath, const char* argument0);
