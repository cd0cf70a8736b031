// Resource texts written in UTF-8 in a program's sources and stored as code page bytes:
// "Möchten Sie fortfahren?"_cp850 is a constant text of code page 850. A character that the
// code page lacks, or bytes that are not UTF-8, do not compile, so no resource can hold a text
// the host would show wrongly.
#pragma once

#include <cstddef>

#include "arvos/text/codepage_characters.h"

namespace arvos::window {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&text)[N]) {  // NOLINT: implicit, as a literal's template argument
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

template <std::size_t N>
struct CodePageText {
  char bytes[N]{};  // zero-terminated; a UTF-8 text is never shorter in the code page
};

namespace resource_text_detail {

// A character that the code page lacks is no constant: the throw ends the compilation.
consteval char CodePageByte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (unsigned b = 0; b < 128; ++b)
    if (text::kUpperHalf[b] == c) return static_cast<char>(0x80 + b);
  throw "a character that code page 850 does not have";
}

template <std::size_t N>
consteval CodePageText<N> Convert(const Utf8Literal<N>& in) {
  CodePageText<N> out;
  std::size_t used = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    auto lead = static_cast<unsigned char>(in.bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + length >= N) throw "not UTF-8";
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(in.bytes[i + k]);
      if ((next & 0xC0) != 0x80) throw "not UTF-8";
      c = c << 6 | (next & 0x3F);
    }
    out.bytes[used++] = CodePageByte(c);
    i += length;
  }
  out.bytes[used] = '\0';
  return out;
}

template <Utf8Literal text>
inline constexpr CodePageText<sizeof text.bytes> kStored = Convert(text);

}  // namespace resource_text_detail

template <Utf8Literal text>
consteval const char* operator""_cp850() {
  return resource_text_detail::kStored<text>.bytes;
}

}  // namespace arvos::window
