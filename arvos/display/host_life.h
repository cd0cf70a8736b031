// Where the host starts and ends, the same for every program of it (the installer, the `arvos`
// command, a test): what follows what is wired here, by the start, not by the parts themselves,
// and every way a program ends goes through the same end.
#pragma once

namespace arvos::display {

// Hands the observers to the parts that tell, before anything can tell: the desktop follows the
// shell's changes, and a module's window goes to the display. The host itself (settings, root, database, modules, shell) is made where it
// is first used, so that `arvos init` still finds missing what it makes. Safe to call again.
void StartHost();

// The host's last work, for an end whose threads may still run: the module trials' server
// ended, the database closed with its journal folded back, what was written flushed.
void FinishHost();

// The host's end: the window threads asked to quit and waited for, the display given back,
// then `last` (the program's own last act, such as writing its report, or null), then
// FinishHost. The process goes on; nothing is destroyed.
void ShutDownHost(void (*last)() = nullptr);

// ShutDownHost, then the process ends at once with `code` (or what `status` makes of it once
// `last` has run), running no destructor while another thread may still use what it destroys.
[[noreturn]] void EndHostProcess(int code, void (*last)() = nullptr, int (*status)(int code) = nullptr);

}  // namespace arvos::display
