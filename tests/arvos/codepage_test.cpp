// The host's code page against Unicode, UTF-8 and the current locale's encoding.
#include "arvos/text/codepage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <set>
#include <string>

namespace {

using arvos::text::FromUnicode;
using arvos::text::FromUtf8;
using arvos::text::ToUnicode;
using arvos::text::ToUtf8;
using arvos::text::WhyNotHeld;

// Every byte has its own character, and that character leads back to the byte.
TEST(CodePage, EveryByteRoundTrips) {
  // 256 successful insertions into the set prove that no two bytes share a character.
  std::set<char32_t> seen;
  std::string all;
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char32_t c = ToUnicode(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(c).second) << "two bytes share U+" << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_EQ(FromUnicode(c), b);
    all += static_cast<char>(b);
  }
  // The string holds the zero byte too, so the conversions must go by its length and not stop at a
  // terminator.
  EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

// Fixed pairs catch what the round trip cannot: two characters swapped in both directions would
// still lead back to their bytes.
TEST(CodePage, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
    const char* utf8;
  };
  // 0xFF is the no-break space, U+00A0, written as numbers because it looks like a blank in the
  // source.
  const Case cases[] = {
      {'A', U'A', "A"},        {0x82, U'é', "é"}, {0x90, U'É', "É"}, {0x9A, U'Ü', "Ü"},
      {0xD5, U'ı', "ı"},       {0xE1, U'ß', "ß"}, {0xFF, 0xA0, "\xc2\xa0"}, {0xC9, U'╔', "╔"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(static_cast<std::uint32_t>(ToUnicode(c.byte)), static_cast<std::uint32_t>(c.unicode));
    EXPECT_EQ(ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), std::string(1, static_cast<char>(c.byte)));
  }
}

// Each case asks both functions: FromUtf8 yields a value where WhyNotHeld is empty, and nullopt
// where it gives a reason.
TEST(CodePage, Utf8ThatHasNoCodePageForm) {
  struct Case {
    const char* name;
    std::string utf8;
    std::optional<std::string> codePage;
    std::string why;  // what a refusal says
  };
  // Refusals take two forms: text that is not UTF-8 is quoted with each byte above ASCII as \xHH,
  // even the valid é before a cut sequence; valid text keeps its characters and has just its
  // control bytes escaped. C0 AF would decode to 2F, '/', and ED A0 80 to the surrogate U+D800.
  const Case cases[] = {
      {"ASCII as it is", "C:\\OVANI", "C:\\OVANI", ""},
      {"accented letters", "c:\\café\\ÉTÉ", "c:\\caf\x82\\\x90T\x90", ""},
      {"empty", "", "", ""},
      {"a character the code page lacks", "caf€", std::nullopt, "'caf€' holds '€', which code page 850 does not have"},
      {"a character outside the basic plane", "a\xf0\x9f\x98\x80", std::nullopt,
       "'a\xf0\x9f\x98\x80' holds '\xf0\x9f\x98\x80', which code page 850 does not have"},
      {"a Latin-1 byte, not UTF-8", "caf\xe9", std::nullopt, "'caf\\xE9' is not UTF-8"},
      {"a cut sequence", "café\xc3", std::nullopt, "'caf\\xC3\\xA9\\xC3' is not UTF-8"},
      {"an over-long encoding of '/'", "\xc0\xaf", std::nullopt, "'\\xC0\\xAF' is not UTF-8"},
      {"a surrogate", "\xed\xa0\x80", std::nullopt, "'\\xED\\xA0\\x80' is not UTF-8"},
      {"a control byte shown, not sent", "\x1b]0;x\x07€", std::nullopt,
       "'\\x1B]0;x\\x07€' holds '€', which code page 850 does not have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromUtf8(c.utf8), c.codePage);
    EXPECT_EQ(WhyNotHeld(c.utf8), c.why);
  }
  EXPECT_EQ(FromUnicode(U'€'), std::nullopt);
  // One past U+10FFFF, the last code point.
  EXPECT_EQ(FromUnicode(0x110000), std::nullopt);
}

// Restores the locale's character type after a test that changes it.
class CharacterTypeLocale {
 public:
  // setlocale with null only asks for the name; it is copied since the next call may overwrite it.
  explicit CharacterTypeLocale(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CharacterTypeLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// A display shows what its locale can encode and '?' for the rest.
TEST(CodePage, ShownInTheLocalesEncoding) {
  struct Case {
    const char* locale;
    unsigned char byte;
    char32_t shown;
  };
  const Case cases[] = {
      {"C.UTF-8", 'a', U'a'}, {"C.UTF-8", 0x82, U'é'}, {"C.UTF-8", 0xC9, U'╔'},
      {"C", 'a', U'a'},       {"C", 0x82, U'?'},       {"C", 0xFF, U'?'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.byte));
    // Made anew in each round, so its destructor restores the locale before the next case, and
    // also when the assertion below returns early.
    CharacterTypeLocale locale(c.locale);
    ASSERT_TRUE(locale.ok());
    EXPECT_EQ(static_cast<std::uint32_t>(arvos::text::Shown(c.byte)), static_cast<std::uint32_t>(c.shown));
  }
}

}  // namespace
