// One installer at work on a host at a time: an installation and an uninstallation running side
// by side would each undo part of the other.
#pragma once

// True when no other installer runs on this host; this one then holds the host's installation
// lock until it ends. Otherwise tells the user so in a box and answers false: the caller ends
// before anything is changed. A lock that cannot be taken for another reason does not stop
// the installer.
bool OnlyInstallation();
