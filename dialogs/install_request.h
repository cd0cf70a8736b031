// Turning the dialog's controls into an installation: the target paths, the confirmation and
// the worker's start, and the buttons that follow the installed state.
#pragma once

#include "host/host.h"

// Reads the two directory fields (at most 259 characters each, upper-cased, a directory without a
// drive or a relative one made full against the current directory) and the LIBPATH check box into
// InstallerState and builds the full target paths. Returns the useLibraryPath stored.
std::uint32_t ReadTargetPaths(WindowHandle dialog);

// True when both target directories last read are full paths. An empty field, or one that could
// not be made full, is reported with the invalid-path text naming the path as built, in a box owned by
// the dialog; then nothing may be copied, registered or deleted on its account.
bool TargetPathsUsable(WindowHandle dialog);

// Enables Uninstall and names the first button "~Reinstall" when the product is installed;
// disables Uninstall and names it "~Install" when not.
void UpdateInstallButtons(WindowHandle dialog);

// Refuses unusable target paths, confirms (unless unattended), locks the dialog and starts the install worker; a declined
// request, refused paths or a worker that cannot start ends with MSG_INSTALL_ENDED and success flag 0.
void ConfirmAndStartInstall(WindowHandle dialog);
