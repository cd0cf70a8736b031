// Host errors that a person must see (a damaged database, a bad setting): one line on stderr.
#pragma once

#include <string_view>

namespace arvos {

void ReportError(std::string_view text);

}  // namespace arvos
