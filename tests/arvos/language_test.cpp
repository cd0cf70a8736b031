// The host's choice of language: what a setting or a locale name gives as a language, and the
// `language` line of arvos.conf. Which of them wins is run end to end (tests/e2e).
#include "arvos/language.h"

#include <gtest/gtest.h>

#include <string>

#include "arvos/config.h"

namespace {

struct CodeCase {
  const char* name;
  std::optional<std::string> code;
};

const CodeCase kCodes[] = {
    {"de", "de"},           {"FR", "fr"},          {"de_DE.UTF-8", "de"}, {"fr_CA", "fr"},
    {"de-CH", "de"},        {"de@euro", "de"},     {"ast_ES", "ast"},     {"C", ""},
    {"POSIX", ""},          {"C.UTF-8", ""}, {"d", std::nullopt}, {"deutsch", std::nullopt},
    {"d3", std::nullopt},   {"", std::nullopt},    {"_DE", std::nullopt}, {"de;rm", std::nullopt},
};

TEST(LanguageCode, ReadsTheLanguageOfASettingOrALocaleName) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(arvos::LanguageCode(c.name), c.code);
  }
}

TEST(LanguageCode, ConfigurationNamesTheLanguageOrIsReported) {
  testing::internal::CaptureStderr();
  arvos::HostConfig config = arvos::ParseConfig("language = DE_at\n", "/r", "arvos.conf");
  arvos::HostConfig wrong = arvos::ParseConfig("language = german\n", "/r", "arvos.conf");
  arvos::HostConfig none = arvos::ParseConfig(arvos::DefaultConfigText(), "/r", "arvos.conf");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(config.language, "de");
  EXPECT_EQ(wrong.language, "");
  EXPECT_EQ(none.language, "");
  EXPECT_NE(errors.find("arvos.conf:1: not understood, skipped: language = german"), std::string::npos) << errors;
}

}  // namespace
