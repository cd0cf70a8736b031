// Windows the host shows on its own behalf: a confirmation the desktop asks for, a module's
// window opened from the desktop. Each runs on a thread of its own, with a queue, so that
// whoever asked (a display's thread, a class's hook) goes on meanwhile.
#pragma once

#include <functional>

namespace arvos::window {

// Whose windows a thread shows: a program's (a module's window, the host's note of a slow
// call) or the desktop shell's own questions, which are modal to the desktop alone.
enum class WindowSide { kProgram, kShell };

// Runs `show` (which loads and runs its modal windows) on a new thread with a queue of its
// own. False while the host ends them, or when no thread can be started (said on stderr).
bool RunWindowThread(std::function<void()> show, WindowSide side = WindowSide::kProgram);

// Whether the calling thread shows the shell's windows.
bool OnShellThread();

// Waits until every window thread started so far has ended.
void WaitWindowThreads();

// The host ends: the windows these threads run are asked to quit, and the threads are waited
// for. No thread starts meanwhile.
void EndWindowThreads();

// How many window threads run now.
unsigned WindowThreadsRunning();

}  // namespace arvos::window
