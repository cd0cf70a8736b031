// The key-name list walk never reads past the bytes it is given, closed or not.
#include <cstdint>
#include <cstring>
#include <vector>

#include "installer/detection/detection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> list(data, data + size);  // exactly the bytes returned, nothing after
  std::size_t total = 0;
  WalkKeyNames(list.data(), static_cast<std::uint32_t>(list.size()),
               [](const char* name, void* context) { *static_cast<std::size_t*>(context) += std::strlen(name) + 1; },
               &total);
  if (total > size) __builtin_trap();
  return 0;
}
