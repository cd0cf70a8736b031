// Small services of the installer's windows, each in one place.
#pragma once

#include "boundary/host.h"

// Moves a window to the middle of the screen, raises and activates it; shows it too when `show`.
void CentreOnScreen(WindowHandle window, bool show);

// Writes `text` into the installer dialog's status line.
void SetStatusLine(WindowHandle dialog, const char* text);
