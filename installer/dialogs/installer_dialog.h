// The installer dialog: the program's main window, built from dialog 6000.
#pragma once

#include "installer/common/ids.h"
#include "boundary/host.h"

MessageResult InstallerDialogProc(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2);
