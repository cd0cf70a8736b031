// The installer in German and French in the terminal, read off the screen as a person reads it:
// every label, the prompt, the boxes' texts and buttons stand whole, the box's German mnemonic
// answers it, and the German status line shows the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyLanguageTest : public TtyTest {};

// Each text a person reads comes to stand whole on the screen, a button's label between its
// marks; a frame is drawn in pieces, so the screen is waited for until it shows them all.
::testing::AssertionResult Shows(PtyScreen& screen, const std::vector<std::string>& texts) {
  auto all = [&] { return std::all_of(texts.begin(), texts.end(), [&](const std::string& t) { return screen.Contains(t); }); };
  screen.WaitUntil(all);
  for (const std::string& text : texts)
    if (!screen.Contains(text)) return ::testing::AssertionFailure() << "no '" << text << "' on\n" << screen.Dump();
  return ::testing::AssertionSuccess();
}

TEST_F(TtyLanguageTest, TheGermanInstallerReadsWholeAndItsBoxAnswersToItsMnemonic) {
  PtyScreen& screen = Start({"ARVOS_LANGUAGE=de"});
  ASSERT_TRUE(screen.WaitFor("Version 3.0m")) << screen.Dump();
  EXPECT_TRUE(Shows(screen, {"Bitte geben Sie den Pfad ein, in dem Ovani", "Laufwerksbuchstabens.",
                             "[ ] Pfad aus LIBPATH in der CONFIG.SYS verwenden", "[  Installieren  ]",
                             "<Deinstallieren>", "<Abbrechen>", "<Über... >", "OVANI.DLL", "OVANI.HLP"}));
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("Fortfahren?")) << screen.Dump();
  EXPECT_TRUE(Shows(screen, {"Ovani wird jetzt installiert.", "[   Ja   ]", "<  Nein  >"}));
  screen.Type("j");
  ASSERT_TRUE(screen.WaitFor("Der Kalender wurde erfolgreich installiert.")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("Neu installieren")) << screen.Dump();
  EXPECT_TRUE(Shows(screen, {"Erfolgreich installiert."}));
}

TEST_F(TtyLanguageTest, TheFrenchInstallerReadsWhole) {
  PtyScreen& screen = Start({"ARVOS_LANGUAGE=fr"});
  ASSERT_TRUE(screen.WaitFor("Version 3.0m")) << screen.Dump();
  EXPECT_TRUE(Shows(screen, {"Veuillez indiquer le chemin dans lequel", "installer Ovani, lettre de lecteur comprise.",
                             "[ ] Utiliser le chemin LIBPATH de CONFIG.SYS", "[ Installer ]", "<Désinstaller>",
                             "<Annuler >", "<À propos...>"}));
}

}  // namespace
}  // namespace tty_test
