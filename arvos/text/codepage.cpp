#include "arvos/text/codepage.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace arvos::text {
namespace {

constexpr const char* kCodePage = "CP850";

// An iconv descriptor for one conversion, closed with its scope; invalid when the system lacks
// either encoding.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted; none when any of it cannot be.
  std::optional<std::string> Convert(std::string_view input) {
    if (!Valid()) return std::nullopt;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a failed conversion may have left a state
    std::string out(input.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    if (::iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    // A stateful encoding may still owe its closing bytes.
    if (::iconv(cd_, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

using Table = std::array<char32_t, 256>;

// Read from the system's own code page description once; the low half is ASCII whatever happens.
const Table& UnicodeTable() {
  static const Table table = [] {
    Table t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = b < 0x80 ? b : U'?';
    std::string all(256, '\0');
    for (unsigned b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    auto wide = Converter("UTF-32LE", kCodePage).Convert(all);
    if (!wide || wide->size() != 4 * 256) return t;
    for (unsigned b = 0; b < 256; ++b) {
      auto* p = reinterpret_cast<const unsigned char*>(wide->data() + 4 * b);
      t[b] = static_cast<char32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24);
    }
    return t;
  }();
  return table;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The code page's characters all lie in the basic plane.
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at the start of `utf8` and its length in bytes; none when the bytes there are
// not UTF-8 (a stray continuation byte, a cut or overlong sequence, a surrogate).
std::optional<std::pair<char32_t, std::size_t>> FirstCharacter(std::string_view utf8) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || utf8.size() < length) return std::nullopt;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (byte(i) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{c, length};
}

// Bytes shown quoted, control bytes (and with `allBytes` every byte above 127) as \xHH.
std::string Quoted(std::string_view bytes, bool allBytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "'";
  for (char b : bytes) {
    auto c = static_cast<unsigned char>(b);
    if (c < 0x20 || c == 0x7F || (allBytes && c >= 0x80)) ((out += "\\x") += kHex[c >> 4]) += kHex[c & 15];
    else out += b;
  }
  return out + "'";
}

}  // namespace

std::string WhyNotHeld(std::string_view utf8) {
  if (FromUtf8(utf8)) return {};
  for (std::size_t at = 0; at < utf8.size();) {
    auto character = FirstCharacter(utf8.substr(at));
    if (!character) return Quoted(utf8, true) + " is not UTF-8";
    if (!FromUnicode(character->first))
      return Quoted(utf8, false) + " holds " + Quoted(utf8.substr(at, character->second), false) +
             ", which code page 850 does not have";
    at += character->second;
  }
  // The system's conversion itself failed.
  return Quoted(utf8, true) + " cannot be converted to code page 850";
}

char32_t ToUnicode(unsigned char byte) { return UnicodeTable()[byte]; }

void AppendAsUtf8(std::string& out, unsigned char byte) { AppendUtf8(out, ToUnicode(byte)); }

std::optional<unsigned char> FromUnicode(char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  const Table& table = UnicodeTable();
  auto it = std::find(table.begin() + 0x80, table.end(), character);
  if (it == table.end()) return std::nullopt;
  return static_cast<unsigned char>(it - table.begin());
}

std::string ToUtf8(std::string_view codePage) {
  if (IsAscii(codePage)) return std::string(codePage);
  std::string out;
  out.reserve(codePage.size() * 2);
  for (char c : codePage) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Converter(kCodePage, "UTF-8").Convert(utf8);
}

char32_t Shown(unsigned char byte) {
  char32_t c = ToUnicode(byte);
  if (byte < 0x80) return c;
  static std::mutex mutex;
  static std::string codeset;
  static std::array<bool, 256> showable{};
  std::lock_guard lock(mutex);
  // The locale is set once a display starts, so the table is made again when it changed.
  std::string current = ::nl_langinfo(CODESET);
  if (current != codeset) {
    codeset = current;
    Converter toLocale(codeset.c_str(), kCodePage);
    for (unsigned b = 0x80; b < 256; ++b) {
      char one = static_cast<char>(b);
      showable[b] = toLocale.Convert(std::string_view(&one, 1)).has_value();
    }
  }
  return showable[byte] ? c : U'?';
}

}  // namespace arvos::text
