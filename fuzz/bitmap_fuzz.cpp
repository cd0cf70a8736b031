// The bitmap reader on any bytes: a result, or an empty one, never a read outside them.
#include <cstdint>
#include <vector>

#include "arvos/window/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  auto bitmap = arvos::window::ReadBitmap(bytes);
  if (!bitmap.empty() && bitmap.pixels.size() != std::size_t{bitmap.width} * bitmap.height) __builtin_trap();
  arvos::window::ReadBitmapArray(bytes);
  return 0;
}
