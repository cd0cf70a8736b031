#include "tools/arvos/text.h"

#include <iconv.h>

#include <array>
#include <cstdio>

#include "arvos/report.h"

namespace tool {
namespace {

constexpr const char* kHostCodePage = "CP850";

// The Unicode (UTF-8) form of each byte from 128 up, made once through iconv; a byte the
// converter cannot map becomes U+FFFD rather than a byte that would not be UTF-8.
using UpperHalf = std::array<std::string, 128>;

UpperHalf MakeUpperHalf() {
  UpperHalf table;
  table.fill("\xEF\xBF\xBD");
  iconv_t cd = ::iconv_open("UTF-8", kHostCodePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "arvos: this system cannot convert code page 850; bytes above 127 are shown as U+FFFD\n");
    return table;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    char in = static_cast<char>(0x80 + i);
    char out[8];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0)
      table[i].assign(out, static_cast<std::size_t>(outPtr - out));
  }
  ::iconv_close(cd);
  return table;
}

std::string_view WithoutTerminator(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  return bytes;
}

}  // namespace

std::string ShowBytes(std::string_view bytes) { return arvos::PrintableBytes(WithoutTerminator(bytes)); }

std::string UnicodeText(std::string_view bytes) {
  static const UpperHalf upper = MakeUpperHalf();
  bytes = WithoutTerminator(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) out += static_cast<char>(c);
    else out += upper[c - 0x80];
  }
  return out;
}

void PrintJson(const Json& value) {
  // Every text went through UnicodeText, so it is valid UTF-8; replace is a guard, not a path.
  std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  std::printf("%s\n", text.c_str());
}

}  // namespace tool
