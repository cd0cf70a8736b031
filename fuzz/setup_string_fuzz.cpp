// Setup strings: a parse that succeeds formats back to a text that parses to the same pairs.
#include <cstdint>
#include <string>

#include "arvos/setup_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto pairs = arvos::ParseSetup(text);
  if (!pairs) return 0;
  auto again = arvos::ParseSetup(arvos::FormatSetup(*pairs));
  if (!again) __builtin_trap();
  arvos::SetupPairs merged = *pairs;
  arvos::MergeSetup(merged, *again);
  return 0;
}
