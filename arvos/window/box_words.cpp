// The words of a box's buttons in the languages the host speaks besides English, whose words
// are the button table's own. A language of a program's resources without a row here shows its
// boxes with the English words.
#include <string>

#include "arvos/language.h"
#include "arvos/window/message_box.h"
#include "arvos/window/resource_text.h"
#include "arvos/window/resources.h"

namespace arvos::window {
namespace {

struct ButtonWord {
  const char* language;
  Answer answer;
  const char* text;
};

constexpr ButtonWord kButtonWords[] = {
    {"de", kAnswerOk, "OK"_cp850},  {"de", kAnswerEnter, "~Eingabe"_cp850},
    {"de", kAnswerYes, "~Ja"_cp850}, {"de", kAnswerNo, "~Nein"_cp850},
    {"fr", kAnswerOk, "OK"_cp850},  {"fr", kAnswerEnter, "~Entrée"_cp850},
    {"fr", kAnswerYes, "~Oui"_cp850}, {"fr", kAnswerNo, "~Non"_cp850},
};

}  // namespace

const char* BoxButtonText(const BoxButton& button, const std::string& language) {
  for (const ButtonWord& word : kButtonWords)
    if (word.answer == button.answer && language == word.language) return word.text;
  return button.text;
}

bool HostSpeaks(const std::string& language) {
  if (language == kDefaultLanguage) return true;
  for (const ButtonWord& word : kButtonWords)
    if (language == word.language) return true;
  return false;
}

}  // namespace arvos::window
