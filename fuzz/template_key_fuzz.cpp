// The template-key tokenizer and the decimal and hexadecimal handle readers on any key name.
#include <cstdint>
#include <cstring>
#include <string>

#include "installer/detection/detection.h"
#include "installer/removal/uninstall.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string key(reinterpret_cast<const char*>(data), size);
  key = key.c_str();  // a key name ends at its first NUL
  char classToken[64];
  ObjectHandle handle = 0;
  if (ReadTemplateKey(key.c_str(), classToken, sizeof classToken, &handle) && std::strlen(classToken) >= sizeof classToken)
    __builtin_trap();
  ReadDecimalHandle(key.c_str());
  ReadHexHandle(key.c_str(), &handle);
  return 0;
}
