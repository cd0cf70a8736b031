// ExpandPlaceholders never writes past its destination nor reads past its template and
// arguments, whatever they hold.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "installer/common/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t destinationSize = data[0];
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  // The template, then up to ten arguments, separated by NUL bytes.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\0') {
      parts.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<const char*> arguments;
  for (std::size_t i = 1; i < parts.size() && arguments.size() < 10; ++i) arguments.push_back(parts[i].c_str());
  std::vector<char> destination(destinationSize ? destinationSize : 1);
  bool cut = false;
  char* end = ExpandPlaceholderArray(destinationSize ? destination.data() : nullptr, destinationSize, parts[0].c_str(),
                                     arguments.data(), arguments.size(), &cut);
  if (destinationSize && (end < destination.data() || end >= destination.data() + destinationSize || *end != '\0'))
    __builtin_trap();
  return 0;
}
