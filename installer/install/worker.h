// The install worker: the body of the thread that performs one installation.
#pragma once

// Deploys the files, checks the module, registers the classes and creates the objects, reports
// into the dialog's status line, and posts MSG_INSTALL_ENDED to the dialog as its last act.
void InstallWorker();
