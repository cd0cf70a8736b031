// Copies into callers' buffers, never past their size.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace boundary {

// Copies `text` and a terminating zero into `buffer` of `size` bytes, cutting the text to fit.
// Returns the bytes written, zero included; 0 when there is no room at all.
inline std::uint32_t CopyText(std::string_view text, char* buffer, std::uint32_t size) {
  if (!buffer || size == 0) return 0;
  std::size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<std::uint32_t>(n + 1);
}

}  // namespace boundary
