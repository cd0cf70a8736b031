// The two services start-up offers the other parts: the fixed pauses between groups of shell
// operations, and the module load used for the window-system library and the load check.
#pragma once

#include <cstdint>

#include "boundary/host.h"

// Waits the given time on the never-posted pause event, serving the thread's messages.
void Pause(std::uint32_t milliseconds);

// ModuleLoad with a failure-name buffer; returns its code unchanged.
ReturnCode TryLoadModule(char* failName, std::uint32_t failNameSize, const char* module, ModuleHandle* handle);
