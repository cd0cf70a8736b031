// Turning the dialog's controls into an installation: the target paths, the confirmation and
// the worker's start, and the buttons that follow the installed state.
#pragma once

#include "boundary/host.h"

// Reads the two directory fields (at most 259 characters each, upper-cased, a directory without a
// drive or a relative one made full against the current directory) and the LIBPATH check box into
// InstallerState and builds the full target paths. Returns the useLibraryPath stored.
std::uint32_t ReadTargetPaths(WindowHandle dialog);

// The directory field whose text, as last read, is empty or could not be made a full path (the
// module's field first); 0 when both are full. Nothing may be copied or deleted on account of
// such a field.
std::uint32_t UnusableTargetField();

// Enables Uninstall and names the first button "~Reinstall" when the product is installed;
// disables Uninstall and names it "~Install" when not.
void UpdateInstallButtons(WindowHandle dialog);

// Refuses unusable target paths, confirms (unless unattended), locks the dialog and starts the install worker; a declined
// request, refused paths or a worker that cannot start ends with MSG_INSTALL_ENDED and success flag 0.
void ConfirmAndStartInstall(WindowHandle dialog);
