// Setup strings: KEY=VALUE pairs joined by ";", a final ";" optional. Values may hold blanks,
// colons, "=" and object ids; only ";" ends a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arvos {

using SetupPairs = std::vector<std::pair<std::string, std::string>>;

// The pairs in order; empty when a non-empty part has no "=" or an empty key.
// Empty parts (";;", a final ";") are passed over.
std::optional<SetupPairs> ParseSetup(std::string_view text);

// Sets each pair of `update` in `pairs`: a key already there gets the new value in its place,
// a new key is appended.
void MergeSetup(SetupPairs& pairs, const SetupPairs& update);

// "KEY=VALUE;KEY=VALUE" (no final ";").
std::string FormatSetup(const SetupPairs& pairs);

// What FormatSetup(ParseSetup(text)) gives ("" for a malformed text), without making the pairs:
// `text` itself when it is written so already, else the text made in `scratch`.
std::string_view NormalSetup(std::string_view text, std::string& scratch);

// The value of a key, if present.
std::optional<std::string> SetupValue(const SetupPairs& pairs, std::string_view key);

}  // namespace arvos
