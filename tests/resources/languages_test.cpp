// The installer's languages against its English resources, which every language must match
// text for text: the same ids (the data texts left to English), the same placeholders, the same
// line breaks, a mnemonic where English has one and on a letter of its own text, no two alike in
// one dialog, code page 850 letters only (a UTF-8 text that escaped conversion reads as box
// drawing), and the host's box words for each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arvos/text/codepage.h"
#include "arvos/text/codepage_characters.h"
#include "arvos/window/message_box.h"
#include "installer/common/ids.h"
#include "installer/resources/resources.h"

namespace {

using namespace arvos::window;

std::map<std::uint32_t, std::string> EnglishStrings() {
  std::map<std::uint32_t, std::string> texts;
  for (std::size_t i = 0; i < ProgramResources.stringCount; ++i)
    texts[ProgramResources.strings[i].id] = ProgramResources.strings[i].text;
  return texts;
}

std::vector<const LanguageResources*> Languages() {
  return {ProgramResources.languages, ProgramResources.languages + ProgramResources.languageCount};
}

bool Untranslated(std::uint32_t id) {
  return std::find(std::begin(kUntranslatedTexts), std::end(kUntranslatedTexts), id) != std::end(kUntranslatedTexts);
}

// The placeholders of a text, in order ("%0", "%1", ...), and its line breaks.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) found.push_back(text.substr(i, 2));
  std::sort(found.begin(), found.end());
  return found;
}
std::string Breaks(const std::string& text) {
  std::string breaks;
  for (char c : text)
    if (c == '\r' || c == '\n') breaks += c;
  return breaks;
}

// The letter after "~", upper-cased; 0 for a text without one.
char Mnemonic(const std::string& text) {
  auto at = text.find('~');
  return at == std::string::npos || at + 1 >= text.size() ? 0 : static_cast<char>(std::toupper(text[at + 1]));
}

// Every byte a character of the texts a person reads: printable ASCII, the two line breaks, or
// a letter or sign of the code page's Latin range (U+00A0 to U+00FF, and the French Œ and œ).
::testing::AssertionResult InCodePage(const std::string& text) {
  for (unsigned char byte : text) {
    if (byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F)) continue;
    char32_t c = arvos::text::ToUnicode(byte);
    if (byte >= 0x80 && c >= 0xA0 && c <= 0xFF) continue;
    return ::testing::AssertionFailure() << "byte 0x" << std::hex << int(byte) << " is no letter: "
                                         << arvos::text::ToUtf8(text);
  }
  return ::testing::AssertionSuccess();
}

// Every text of one text compared with the English one.
void ExpectLike(const std::string& text, const std::string& english) {
  EXPECT_EQ(Placeholders(text), Placeholders(english)) << arvos::text::ToUtf8(text);
  EXPECT_EQ(Breaks(text), Breaks(english)) << arvos::text::ToUtf8(text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '~'), std::count(english.begin(), english.end(), '~'))
      << arvos::text::ToUtf8(text);
  if (char m = Mnemonic(text)) {
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(m))) << arvos::text::ToUtf8(text);
  }
  EXPECT_TRUE(InCodePage(text));
}

TEST(LanguageTexts, TheInstallerSpeaksGermanAndFrenchEachOnce) {
  std::set<std::string> names;
  for (const LanguageResources* language : Languages()) {
    ASSERT_NE(language, nullptr);
    names.insert(language->language);
    EXPECT_EQ(language->codePage, 850);
  }
  EXPECT_EQ(names, (std::set<std::string>{"de", "fr"}));
  EXPECT_EQ(names.size(), ProgramResources.languageCount);
}

TEST(LanguageTexts, EveryLanguageWordsEveryTextOfEnglishButTheData) {
  const auto english = EnglishStrings();
  for (const LanguageResources* language : Languages()) {
    SCOPED_TRACE(language->language);
    std::map<std::uint32_t, std::string> texts;
    for (std::size_t i = 0; i < language->stringCount; ++i) {
      const StringResource& s = language->strings[i];
      EXPECT_TRUE(texts.emplace(s.id, s.text).second) << "text " << s.id << " given twice";
    }
    for (const auto& [id, text] : english) {
      SCOPED_TRACE("text " + std::to_string(id));
      if (Untranslated(id)) {
        EXPECT_FALSE(texts.contains(id)) << "data is shown as it is in every language";
        continue;
      }
      ASSERT_TRUE(texts.contains(id)) << "missing: " << text;
      ExpectLike(texts[id], text);
    }
    for (const auto& [id, text] : texts) EXPECT_TRUE(english.contains(id)) << "a text English does not have: " << id;
  }
}

TEST(LanguageTexts, EveryLanguageWordsEveryTextOfTheDialogs) {
  for (const LanguageResources* language : Languages()) {
    SCOPED_TRACE(language->language);
    for (std::size_t d = 0; d < ProgramResources.dialogCount; ++d) {
      const DialogTemplate& dialog = ProgramResources.dialogs[d];
      SCOPED_TRACE("dialog " + std::to_string(dialog.id));
      std::map<std::uint32_t, std::string> texts;
      for (std::size_t i = 0; i < language->dialogTextCount; ++i) {
        const DialogText& t = language->dialogTexts[i];
        if (t.dialog != dialog.id) continue;
        bool known = t.control == 0 || std::any_of(dialog.controls, dialog.controls + dialog.controlCount,
                                                   [&](const ControlTemplate& c) { return c.id == t.control; });
        EXPECT_TRUE(known) << "no control " << t.control;
        if (t.text) texts[t.control] = t.text;
      }
      ASSERT_TRUE(texts.contains(0)) << "the title";
      ExpectLike(texts[0], dialog.title);
      for (std::size_t c = 0; c < dialog.controlCount; ++c) {
        const ControlTemplate& control = dialog.controls[c];
        if (!*control.text) continue;
        SCOPED_TRACE("control " + std::to_string(control.id));
        ASSERT_TRUE(texts.contains(control.id)) << "missing: " << control.text;
        ExpectLike(texts[control.id], control.text);
      }
    }
  }
}

// The first button's two names and its template text are one text, and the keys of a dialog
// each reach one control, English included.
TEST(LanguageTexts, TheMnemonicsOfADialogAreTheirOwn) {
  std::vector<const LanguageResources*> all = Languages();
  all.insert(all.begin(), nullptr);  // English
  for (const LanguageResources* language : all) {
    SCOPED_TRACE(language ? language->language : "en");
    auto text = [&](std::uint32_t dialog, const ControlTemplate& control) -> std::string {
      for (std::size_t i = 0; language && i < language->dialogTextCount; ++i)
        if (language->dialogTexts[i].dialog == dialog && language->dialogTexts[i].control == control.id &&
            language->dialogTexts[i].text)
          return language->dialogTexts[i].text;
      return control.text;
    };
    auto string = [&](std::uint32_t id) -> std::string {
      for (std::size_t i = 0; language && i < language->stringCount; ++i)
        if (language->strings[i].id == id) return language->strings[i].text;
      return EnglishStrings().at(id);
    };
    for (std::size_t d = 0; d < ProgramResources.dialogCount; ++d) {
      const DialogTemplate& dialog = ProgramResources.dialogs[d];
      std::vector<char> keys;
      for (std::size_t c = 0; c < dialog.controlCount; ++c) {
        std::string shown = text(dialog.id, dialog.controls[c]);
        if (dialog.controls[c].id == kButtonInstall && dialog.id == kInstallerDialogId) {
          EXPECT_EQ(shown, string(kTextButtonInstall));
          keys.push_back(Mnemonic(string(kTextButtonReinstall)));
        }
        if (char m = Mnemonic(shown)) keys.push_back(m);
      }
      std::set<char> distinct(keys.begin(), keys.end());
      EXPECT_EQ(distinct.size(), keys.size()) << "dialog " << dialog.id << ": " << std::string(keys.begin(), keys.end());
    }
  }
}

// The notice is shown from a buffer of 512 bytes.
TEST(LanguageTexts, EveryLicenceNoticeFitsItsBuffer) {
  for (const LanguageResources* language : Languages())
    for (std::size_t i = 0; i < language->stringCount; ++i)
      if (language->strings[i].id == kTextLicenceNotice) {
        EXPECT_LT(std::string(language->strings[i].text).size(), 512u) << language->language;
      }
}

// A box's buttons are the host's: it has their words in every language of the installer, each
// with a mnemonic of its own where English has one.
TEST(LanguageTexts, TheHostWordsTheBoxButtonsInEveryLanguage) {
  for (const LanguageResources* language : Languages()) {
    SCOPED_TRACE(language->language);
    EXPECT_TRUE(HostSpeaks(language->language));
    for (std::uint32_t style : {box::kOk, box::kEnter, box::kYesNo}) {
      std::set<char> keys;
      for (const BoxButton& b : BoxButtons(style)) {
        std::string text = BoxButtonText(b, language->language);
        ExpectLike(text, b.text);
        if (char m = Mnemonic(text)) {
          EXPECT_TRUE(keys.insert(m).second) << text;
        }
      }
    }
  }
  EXPECT_FALSE(HostSpeaks("es"));
}

// The code page's characters as the sources write them are the ones the host converts by.
TEST(LanguageTexts, TheCodePageTableOfTheSourcesIsTheHosts) {
  for (unsigned b = 0x80; b < 0x100; ++b)
    EXPECT_EQ(static_cast<std::uint32_t>(arvos::text::kUpperHalf[b - 0x80]),
              static_cast<std::uint32_t>(arvos::text::ToUnicode(static_cast<unsigned char>(b))))
        << "byte 0x" << std::hex << b;
  EXPECT_STREQ("Ü~ber"_cp850, "\x9A~ber");
  EXPECT_STREQ("«\u00a0»"_cp850, "\xAE\xFF\xAF");
}

}  // namespace
