// The trial program's serving mode, for a host that tries its modules through one server.
#pragma once

// Answers trials on standard input and output until the connection closes; the exit status.
int ServeTrials();
