// A desktop object's handle: the shell's key for an object, which the displays also pass around
// without needing the shell itself.
#pragma once

#include <cstdint>

namespace arvos {

using ObjectHandle = std::uint32_t;

}  // namespace arvos
