/*
 * Pauses by a timed wait on the shared pauseEvent, which can end early if posted, and forwards
 * module loads.
 */
#include "installer/common/services.h"

#include "installer/common/state.h"

void Pause(std::uint32_t milliseconds) { EventWait(InstallerState.pauseEvent, milliseconds); }

ReturnCode TryLoadModule(char* failName, std::uint32_t failNameSize, const char* module, ModuleHandle* handle) {
  return ModuleLoad(failName, failNameSize, module, handle);
}
