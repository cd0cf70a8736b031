// Descriptors the host keeps from processes it did not mean to start. A module's code may fork
// (its start-up code runs when the host loads it); the copy would hold what the host holds, such
// as the trial server's connection, which then would not see the host end.
#pragma once

namespace arvos {

// From now on, the child of any fork of this process finds `fd` turned into /dev/null before the
// code that forked goes on; the number stays taken, so nothing the child opens lands on it.
// Forks that bypass the C library's fork are not seen.
void GuardDescriptor(int fd);
// Before the descriptor is closed: forks keep it again.
void UnguardDescriptor(int fd);

}  // namespace arvos
