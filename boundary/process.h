// How a program of the host starts and ends.
#pragma once

// The program's resource table is the window system's; the program only hands it over.
namespace arvos::window {
struct ResourceTable;
}

// Runs `entry` with argument 0 replaced by the program's own Arvos path (as the system passes
// it) and the other arguments in the code page; then ends the process with its exit code (or,
// with ARVOS_EXIT_STATUS=outcome, the status of the run's outcome), without running destructors
// under threads that may still run. An argument the code page cannot hold ends it with 2 first.
// `resources` is the program's own resource table.
int RunProgram(int (*entry)(int argumentCount, char** arguments), const arvos::window::ResourceTable* resources,
               int argc, char** argv);
