// Turning the dialog's controls into an installation: the target paths, the confirmation and
// the worker's start, and the buttons that follow the installed state.
#pragma once

#include "host/host.h"

// Reads fields 1002 and 1003 (at most 259 characters each, upper-cased) and check box 1006
// into InstallerState and builds the full target paths. Returns the useLibraryPath stored.
std::uint32_t ReadTargetPaths(WindowHandle dialog);

// Enables Uninstall and names the first button "~Reinstall" when the product is installed;
// disables Uninstall and names it "~Install" when not.
void UpdateInstallButtons(WindowHandle dialog);

// Confirms (unless unattended), locks the dialog and starts the install worker; a declined
// request or a worker that cannot start ends with MSG_INSTALL_ENDED and success flag 0.
void ConfirmAndStartInstall(WindowHandle dialog);
