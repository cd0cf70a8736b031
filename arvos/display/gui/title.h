// The host window's title: what runs in it, as a person finds it among their windows.
#pragma once

#include <string>

#include "arvos/window/scene.h"

namespace arvos::display::gui {

// UTF-8: "Arvos desktop" for the desktop shown alone; else the title of the active window (or,
// where it has none, of the nearest titled window under it in the modal stack) followed by
// " — Arvos", its line breaks and other control characters as blanks. With no titled window up
// (between two dialogs) the title stays `previous`; "Arvos" before the first.
std::string HostTitle(const window::Scene& scene, bool desktopAlone, const std::string& previous);

// A UTF-8 text in Latin-1, the encoding of X's older title property: a dash for the dashes it
// lacks, "?" for any other character beyond it and for a damaged sequence.
std::string Latin1Of(const std::string& utf8);

}  // namespace arvos::display::gui
