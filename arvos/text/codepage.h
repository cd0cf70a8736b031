// The host's code page (850) and Unicode: every Arvos text is code page bytes, and only the
// edges that meet Linux names or a display convert, through these functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arvos::text {

// The Unicode character of a code page byte; every byte has one (0x00-0x1F and 0x7F are the
// control characters of the same number).
char32_t ToUnicode(unsigned char byte);
// Appends that character to `out` as UTF-8.
void AppendAsUtf8(std::string& out, unsigned char byte);

// The code page byte of a Unicode character; none when the code page has no such character.
std::optional<unsigned char> FromUnicode(char32_t character);

// A code page text as UTF-8; always possible.
std::string ToUtf8(std::string_view codePage);

// A UTF-8 text in the code page; none when it is not valid UTF-8 or holds a character the
// code page does not have.
std::optional<std::string> FromUtf8(std::string_view utf8);

// Why a UTF-8 text has no code page form, in words that name it: "'Vàlue€' holds '€', which
// code page 850 does not have" or "'\xFF' is not UTF-8"; empty when FromUtf8 takes it. The text
// is quoted with its control bytes, and every byte of one that is not UTF-8, as \xHH.
std::string WhyNotHeld(std::string_view utf8);

// The character a display whose locale is the current one (LC_CTYPE) shows for a code page
// byte: the byte's own character when the locale's encoding has it, else '?'. Control
// characters are left to the caller and come back as they are.
char32_t Shown(unsigned char byte);

}  // namespace arvos::text
