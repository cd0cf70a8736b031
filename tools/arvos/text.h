// How the arvos command shows stored bytes.
#pragma once

#include <string>
#include <string_view>

namespace tool {

// A stored value as text: one terminating zero dropped, bytes that are not printable ASCII
// as \xHH.
std::string ShowBytes(std::string_view bytes);

// A JSON string literal of ShowBytes(bytes).
std::string JsonString(std::string_view bytes);

}  // namespace tool
