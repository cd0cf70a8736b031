#include "tools/arvos/text.h"

#include <cstdio>

#include "arvos/report.h"
#include "arvos/text/codepage.h"

namespace tool {
namespace {

std::string_view WithoutTerminator(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  return bytes;
}

}  // namespace

std::string ShowBytes(std::string_view bytes) { return arvos::PrintableBytes(WithoutTerminator(bytes)); }

std::string UnicodeText(std::string_view bytes) { return arvos::text::ToUtf8(WithoutTerminator(bytes)); }

std::string ShowName(std::string_view name) { return arvos::PrintableBytes(name); }

std::string UnicodeName(std::string_view name) { return arvos::text::ToUtf8(name); }

void PrintJson(const Json& value) {
  // Every text went through UnicodeText, so it is valid UTF-8; replace is a guard, not a path.
  std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  std::printf("%s\n", text.c_str());
}

}  // namespace tool
