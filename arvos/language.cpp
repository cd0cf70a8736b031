/*
 * Turns locale names into lower-case language codes, and picks the language from the first source
 * that has one.
 */
#include "arvos/language.h"

#include "arvos/host.h"
#include "arvos/settings.h"

namespace arvos {

std::optional<std::string> LanguageCode(std::string_view name) {
  std::string_view language = name.substr(0, name.find_first_of("_-.@"));
  // "C.UTF-8" gives an empty code, not nullopt, which marks a malformed name.
  if (language == "C" || language == "POSIX") return std::string();
  if (language.size() < 2 || language.size() > 3) return std::nullopt;
  std::string code;
  for (char c : language) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) return std::nullopt;
    // Bit 0x20 lowers an ASCII letter: 'D' (0x44) becomes 'd' (0x64).
    code += static_cast<char>(c | 0x20);
  }
  return code;
}

std::string ChosenLanguage() {
  const Settings& settings = HostSettings();
  if (!settings.language.empty()) return settings.language;
  // TheHost() may build the host; a language in the settings returns before that.
  if (const std::string& configured = TheHost().Config().language; !configured.empty()) return configured;
  if (!settings.localeLanguage.empty()) return settings.localeLanguage;
  return kDefaultLanguage;
}

}  // namespace arvos
