// The installer's entry: start-up, the installer dialog's modal run, and the end.
#pragma once

// Runs the installer; argument 0 is its own Arvos path. Returns the exit code, 0 on every path.
int InstallerEntry(int argumentCount, char** arguments);
