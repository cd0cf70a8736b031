// Module code that keeps the program waiting, said where the person looks: a box of the host's
// own, beside the note on stderr (which a terminal's or a window's screen hides).
#pragma once

#include <cstdint>

#include "arvos/module_calls.h"

namespace arvos::display {

inline constexpr std::uint32_t kSlowCallBox = 0xA003;

// Watches every call into module code with the limit of ARVOS_HOOK_LIMIT; a call that outlives
// it is said in a box of the host's, on a thread of its own. `crashed` as for WatchModuleCalls.
void WatchModuleCallsOnScreen(void (*crashed)(const ModuleCall& call, const char* signalName));

}  // namespace arvos::display
