/*
 * Turns setup strings into ordered pairs and back, and merges, looks up and normalises them.
 * NormalSetup checks the text first and goes through ParseSetup and FormatSetup only when it is
 * not yet in the written form.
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
    // Only the first "=" splits, so "A=1;B=x=y" gives B the value "x=y". Repeated keys are all
    // kept.
    auto eq = part.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    pairs.emplace_back(std::string(part.substr(0, eq)), std::string(part.substr(eq + 1)));
  }
  return pairs;
}

void MergeSetup(SetupPairs& pairs, const SetupPairs& update) {
  for (const auto& [key, value] : update) {
    bool found = false;
    // No break: every pair with the key is set. A key twice in `update` ends with its last value.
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

namespace {

// Whether every part of `text` is KEY=VALUE with a key: no empty part and no final ";".
bool WrittenAsFormatted(std::string_view text) {
  while (!text.empty()) {
    auto end = text.find(';');
    std::string_view part = text.substr(0, end);
    if (part.empty() || part.front() == '=' || part.find('=') == std::string_view::npos) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
    // A final ";" was just removed: "A=1;" must be rewritten as "A=1".
    if (text.empty()) return false;
  }
  return true;
}

}  // namespace

// The result points into `text` or `scratch`, so both must outlive it.
std::string_view NormalSetup(std::string_view text, std::string& scratch) {
  if (WrittenAsFormatted(text)) return text;
  scratch = FormatSetup(ParseSetup(text).value_or(SetupPairs{}));
  return scratch;
}

std::optional<std::string> SetupValue(const SetupPairs& pairs, std::string_view key) {
  // Of repeated keys, the first one answers.
  for (const auto& pair : pairs)
    if (pair.first == key) return pair.second;
  return std::nullopt;
}

}  // namespace arvos
