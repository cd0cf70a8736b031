// Host errors that a person must see (a damaged database, a bad setting): one line on stderr.
#pragma once

#include <string_view>

namespace arvos {

void ReportError(std::string_view text);

// A remark on the host's own work for whoever follows it (the boundary's trace), such as class
// hooks left out; dropped while no one listens.
using NoteSink = void (*)(std::string_view text);
void SetNoteSink(NoteSink sink);
void Note(std::string_view text);

}  // namespace arvos
