// One desktop object as the shell verbs write it in JSON.
#pragma once

#include "arvos/shell.h"
#include "tools/arvos/text.h"

namespace tool {

// `location` names the folder holding it: its object id when it has one, else its handle;
// null for the desktop itself.
Json ObjectJson(const arvos::ShellObject& o, Json location);

// The folder holding `o`, named as ObjectJson wants it.
Json LocationOf(arvos::Shell& shell, const arvos::ShellObject& o);

}  // namespace tool
