// Reading a "KEY=VALUE;..." setup text as the shell hands it to the product's hooks.
#pragma once

#include <string>

// The value of KEY in the setup text, or empty.
inline std::string SetupValue(const char* setup, const std::string& key) {
  std::string text = setup ? setup : "";
  std::string prefix = key + "=";
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, prefix.size(), prefix) == 0) return text.substr(start + prefix.size(), end - start - prefix.size());
    start = end + 1;
  }
  return {};
}
