// The trial program's serving mode, for a host that tries its modules through one server.
#pragma once

#include <sys/types.h>

// Answers trials on standard input and output until the connection closes or the process `host`
// (this program's parent, which started it) has ended; the exit status.
int ServeTrials(pid_t host);
