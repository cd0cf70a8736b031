// How the arvos command shows stored bytes.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tool {

// Keeps members in the order they were added: applications and keys in the host's order.
using Json = nlohmann::ordered_json;

// A stored value as text: one terminating zero dropped, bytes that are not printable ASCII
// as \xHH.
std::string ShowBytes(std::string_view bytes);

// A stored value as Unicode (UTF-8) for JSON: one terminating zero dropped, every other byte
// kept, those above 127 read in the host's code page (850).
std::string UnicodeText(std::string_view bytes);

// An application's or a key's name, shown as ShowBytes and UnicodeText show values but with
// every byte: a name has no terminating zero, so "K" and "K\0" stay two names.
std::string ShowName(std::string_view name);
std::string UnicodeName(std::string_view name);

// Writes `value` to stdout as indented JSON followed by a line break.
void PrintJson(const Json& value);

}  // namespace tool
