// One installation at a time on a host root.
#pragma once

#include <string>

#include "arvos/codes.h"

namespace arvos {

// Takes the host root's installation lock for the rest of the process's life: a lock on the
// root's file `install.lock`, which the kernel lets go when the process ends, however it ends.
// 0 when this process holds it (also when it did already), 32 while another process holds it,
// else the code of the file's failure (5 for a root that cannot be written).
ReturnCode AcquireInstallLock(const std::string& root);

}  // namespace arvos
