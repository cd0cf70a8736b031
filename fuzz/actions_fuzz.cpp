// The headless display's action parser on any text.
#include <cstdint>
#include <string>
#include <vector>

#include "arvos/display/actions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with("@")) return 0;  // names a file: not the parser's input
  std::vector<std::string> errors;
  auto actions = arvos::display::ParseActions(text, &errors);
  for (const auto& action : actions)
    if (action.source.empty()) __builtin_trap();
  return 0;
}
