// The bash completion script's functions that the command's table does not write.
#pragma once

namespace tool {

// _arvos_dequote, _arvos_names and _arvos, and the `complete` line; they call _arvos_level PATH,
// which sets `words` (what may follow PATH), `slots` (a verb's words), `takes` (its options with
// a value, as --from=TEMPLATE) and answers 0 for a verb.
extern const char* const kCompletionFunctions;

}  // namespace tool
