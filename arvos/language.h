// The language a person reads the programs' texts in, as the host chooses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arvos {

inline constexpr const char* kDefaultLanguage = "en";

// The language of a setting or a locale name, in lower case: "de" of "de", "DE", "de_DE.UTF-8",
// "de-CH" and "de@euro". Empty for "C", "C.UTF-8" and "POSIX", which name none; no value for a
// text that is not two or three letters before its region, code set or variant.
std::optional<std::string> LanguageCode(std::string_view name);

// ARVOS_LANGUAGE, else the `language` line of arvos.conf, else the language of LC_ALL,
// LC_MESSAGES or LANG (the first of them set); English when none names a language.
std::string ChosenLanguage();

}  // namespace arvos
