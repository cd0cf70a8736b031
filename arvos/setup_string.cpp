/*
 * Turns setup text into ordered pairs and back, and merges or looks up pairs by exact,
 * case-sensitive key.
 */
#include "arvos/setup_string.h"

namespace arvos {

std::optional<SetupPairs> ParseSetup(std::string_view text) {
  SetupPairs pairs;
  while (!text.empty()) {
    auto end = text.find(';');
    std::string_view part = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (part.empty()) continue;
    // The first "=" splits, so "A=1;B=x=y;" gives A the value 1 and B the value x=y, while "=1"
    // fails the whole text.
    auto eq = part.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    pairs.emplace_back(std::string(part.substr(0, eq)), std::string(part.substr(eq + 1)));
  }
  // Empty text gives an empty list, not nullopt.
  return pairs;
}

void MergeSetup(SetupPairs& pairs, const SetupPairs& update) {
  for (const auto& [key, value] : update) {
    bool found = false;
    // Parsing keeps duplicate keys, so there is no early exit: each copy gets the new value,
    // whereas SetupValue reads the first.
    for (auto& pair : pairs) {
      if (pair.first == key) {
        pair.second = value;
        found = true;
      }
    }
    if (!found) pairs.emplace_back(key, value);
  }
}

std::string FormatSetup(const SetupPairs& pairs) {
  std::string text;
  for (const auto& [key, value] : pairs) {
    if (!text.empty()) text += ';';
    text += key;
    text += '=';
    text += value;
  }
  return text;
}

std::optional<std::string> SetupValue(const SetupPairs& pairs, std::string_view key) {
  for (const auto& pair : pairs)
    if (pair.first == key) return pair.second;
  return std::nullopt;
}

}  // namespace arvos
