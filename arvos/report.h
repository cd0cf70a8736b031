// Host errors that a person must see (a damaged database, a bad setting): one line on stderr.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace arvos {

void ReportError(std::string_view text);

// Bytes as they can be shown to a person: printable ASCII as it is, every other byte as \xHH,
// so that no terminal control sequence reaches a screen; at most `most` bytes, "..." after a cut.
std::string PrintableBytes(std::string_view bytes, std::size_t most = std::string_view::npos);

// A remark on the host's own work for whoever follows it (the boundary's trace), such as class
// hooks left out; dropped while no one listens.
using NoteSink = void (*)(std::string_view text);
void SetNoteSink(NoteSink sink);
void Note(std::string_view text);

}  // namespace arvos
