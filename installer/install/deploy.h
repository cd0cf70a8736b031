// Putting the module and help file in place, and proving that the copied module loads.
// Every failure is reported on the spot in an error box owned by the dialog.
#pragma once

#include "boundary/host.h"

bool DeployFiles(WindowHandle owner, const char* sourceModulePath, const char* targetModulePath,
                 const char* sourceHelpPath, const char* targetHelpPath);

bool CheckModuleLoad(WindowHandle dialog, const char* targetModulePath);

// The error box of the install engine: owned by the dialog, the installer caption, Enter, the
// error icon, movable.
void ShowInstallError(WindowHandle owner, const char* text);
