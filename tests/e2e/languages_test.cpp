// The installer in the person's language, run as a child process: an installation and an
// uninstallation in German read German in the dialogs, the status line and the boxes (the
// transcript is what a person sees, in UTF-8); French likewise; the language comes from
// ARVOS_LANGUAGE, else arvos.conf, else the locale; a language the installer does not speak
// shows exactly what English shows. The data (the folder's title, the objects) stays English.
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "arvos/window/resource_text.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;
using arvos::window::operator""_cp850;

// The answers of a whole run: install, confirm, the result; uninstall, confirm, delete; Cancel.
const Settings kInstallAndUninstall = {
    {"ARVOS_ANSWERS", "press:1;yes;ok;press:1001;yes;yes;press:2"},
};

// The settings of a run with `language` set and the locale's variables gone, over `more`.
Settings InLanguage(const std::string& language, Settings more = kInstallAndUninstall) {
  more["ARVOS_LANGUAGE"] = language;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) more.emplace(name, "");
  return more;
}

std::string Box(const std::string& icon, const std::string& text, const std::string& buttons) {
  return "box " + Quoted(Caption()) + " " + icon + ": " + Quoted(text) + " " + buttons;
}
std::string Status(const std::string& text) { return "text 6000.1007 " + Quoted(text); }

// What a person reads during the German run, in order; other lines between.
const Lines kGerman = {
    R"(dialog 6001 "Ovani - Produktinformation" shown)",
    R"(dialog 6000 "Ovani - Installation" shown)",
    Box("question", "Ovani wird jetzt installiert.\r\r{...}\r\rFortfahren?", "[YES*] [NO]"),
    Status("{...} und {...} werden kopiert..."),
    Status("C:\\ARVOS\\DLL\\OVANI.DLL wird geladen..."),
    Status("Kalender und Adressbuch werden registriert..."),
    Status("Kalenderordner werden erstellt..."),
    Status("Orte werden erstellt..."),
    Status("Termine werden registriert und erstellt..."),
    Status("Adressbuch wird erstellt..."),
    Status("Erfolgreich installiert."),
    Box("information", "Der Kalender wurde erfolgreich installiert.", "[OK*]"),
    R"(opened "Ovani Folder")",
    R"(text 6000.1 "~Neu installieren")",
    Box("warning", "Ovani wird jetzt deinstalliert. {...} \"Ja\" wählen.\n\nHinweis: {...}"_cp850, "[YES] [NO*]"),
    Status("Alarmobjekt wird gelöscht..."_cp850),
    Status("Kalender-, Termin-, Orts-, Adressbuch- und Personenvorlagen werden gelöscht..."_cp850),
    Status("Registrierung der Kalenderklassen wird aufgehoben..."),
    Status("Erfolgreich deinstalliert."),
    Box("question", "Erfolgreich deinstalliert.\r\rMöchten Sie C:\\ARVOS\\DLL\\OVANI.DLL und C:\\ARVOS\\HELP\\OVANI.HLP löschen?"_cp850,
        "[YES] [NO*]"),
    R"(text 6000.1 "~Installieren")",
    R"(dialog 6000 "Ovani - Installation" dismissed (2))",
};

const Lines kFrench = {
    R"(dialog 6001 "Ovani - Informations sur le produit" shown)",
    Box("question", "Ovani va être installé.\r\r{...}\r\rContinuer\u00a0?"_cp850, "[YES*] [NO]"),
    Status("Création des dossiers du calendrier..."_cp850),
    Status("Installation réussie."_cp850),
    Box("information", "Le calendrier a été installé avec succès."_cp850, "[OK*]"),
    R"(opened "Ovani Folder")",
    R"(text 6000.1 "~Réinstaller")",
    Status("Suppression des objets Lieu..."),
    Status("Désinstallation réussie."_cp850),
};

class E2eLanguages : public SetupProgram {};

TEST_F(E2eLanguages, AnInstallationAndAnUninstallationInGermanReadGermanThroughout) {
  Outcome run = RunSetup({}, InLanguage("de"));
  // The data keeps its words: the product folder opens as "Ovani Folder" (kGerman).
  EXPECT_TRUE(LinesInOrder(run.transcript, kGerman));
  EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL")) << "the German Yes deleted the files";
}

TEST_F(E2eLanguages, AnInstallationInFrenchReadsFrench) {
  Outcome run = RunSetup({}, InLanguage("fr"));
  EXPECT_TRUE(LinesInOrder(run.transcript, kFrench));
}

// The installed desktop is the same whatever the language: only words change.
TEST_F(E2eLanguages, TheDesktopIsTheSameInEveryLanguage) {
  RunSetup({}, InLanguage("en", {{"ARVOS_ANSWERS", "press:1;yes;ok;press:2"}}));
  std::string english = Arvos({"shell", "objects", "--json"});
  FreshHost();
  RunSetup({}, InLanguage("de", {{"ARVOS_ANSWERS", "press:1;yes;ok;press:2"}}));
  std::string german = Arvos({"shell", "objects", "--json"});
  ASSERT_NE(english.find("Ovani Folder"), std::string::npos);
  EXPECT_EQ(german, english);
}

// The report reads how a run ended off the status line and the boxes in the language shown, so
// that automation (the Ansible role, ARVOS_EXIT_STATUS) is told the same in every language.
struct ReportCase {
  const char* name;
  const char* answers;
  const char* faults;
  const char* outcome;
  int errors;  // 0: none counted
};

const ReportCase kReports[] = {
    {"installed", "press:1;yes;ok;press:2", "", "installed", 0},
    {"installed with an error counted in the box", "press:1;yes;yes;ok;press:2",
     "ShellCreateObject:<OVANI_ADDRESSBOOK>=0", "installed-with-errors", 1},
    {"not installed", "press:1;yes;enter;press:2", "FileCopy=5", "not-installed", 0},
    {"uninstalled", "press:1;yes;ok;press:1001;yes;no;press:2", "", "uninstalled", 0},
};

TEST_F(E2eLanguages, TheReportTellsHowTheRunEndedInEveryLanguage) {
  for (const char* language : {"de", "fr"}) {
    for (const ReportCase& c : kReports) {
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      FreshHost();
      std::string report = host_ + "/report.json";
      RunSetup({}, InLanguage(language, {{"ARVOS_ANSWERS", c.answers}, {"ARVOS_FAULTS", c.faults}, {"ARVOS_REPORT", report}}));
      auto json = nlohmann::json::parse(ReadFile(report), nullptr, false);
      ASSERT_FALSE(json.is_discarded());
      EXPECT_EQ(json["outcome"], c.outcome);
      if (c.errors) {
        EXPECT_EQ(json["errors"], c.errors);
      }
    }
  }
}

struct ChoiceCase {
  const char* name;
  Settings settings;  // over a run with no language setting and no locale
  const char* conf;   // a line added to arvos.conf; "" none
  const char* infoTitle;
};

const ChoiceCase kChoices[] = {
    {"ARVOS_LANGUAGE", {{"ARVOS_LANGUAGE", "fr"}}, "", "Ovani - Informations sur le produit"},
    {"a locale name in ARVOS_LANGUAGE", {{"ARVOS_LANGUAGE", "de_AT.UTF-8"}}, "", "Ovani - Produktinformation"},
    {"LANG", {{"LANG", "de_DE.UTF-8"}}, "", "Ovani - Produktinformation"},
    {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "fr_CA.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "",
     "Ovani - Informations sur le produit"},
    {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "de_CH.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "",
     "Ovani - Produktinformation"},
    {"LC_ALL=C is English whatever LANG says", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "",
     "Ovani - Product Information"},
    {"arvos.conf over the locale", {{"LANG", "de_DE.UTF-8"}}, "language = fr", "Ovani - Informations sur le produit"},
    {"ARVOS_LANGUAGE over arvos.conf", {{"ARVOS_LANGUAGE", "en"}}, "language = de", "Ovani - Product Information"},
    {"a language the installer lacks", {{"LANG", "es_ES.UTF-8"}}, "", "Ovani - Product Information"},
    {"no language at all", {}, "", "Ovani - Product Information"},
};

TEST_F(E2eLanguages, TheHostChoosesTheLanguageCaseByCase) {
  for (const ChoiceCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    FreshHost();
    if (*c.conf) {
      Arvos({"init"});
      std::ofstream(host_ + "/arvos.conf", std::ios::app) << c.conf << "\n";
    }
    Settings settings = c.settings;
    for (const char* name : {"ARVOS_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) settings.emplace(name, "");
    settings["ARVOS_ANSWERS"] = "press:2";
    Outcome run = RunSetup({}, settings);
    EXPECT_TRUE(LinesInOrder(run.transcript, {"dialog 6001 \"" + std::string(c.infoTitle) + "\" shown"}));
  }
}

// A language without texts of the installer is English to the byte: the whole transcript is the
// one an English run writes.
TEST_F(E2eLanguages, AnUnknownLanguageShowsEnglish) {
  Outcome english = RunSetup({}, InLanguage("en"));
  FreshHost();
  Settings spanish = kInstallAndUninstall;
  for (const char* name : {"ARVOS_LANGUAGE", "LC_ALL", "LC_MESSAGES"}) spanish[name] = "";
  spanish["LANG"] = "es_ES.UTF-8";
  Outcome unknown = RunSetup({}, spanish);
  ASSERT_TRUE(LinesInOrder(english.transcript, {Status("Successfully installed.")}));
  EXPECT_TRUE(SameLines(unknown.transcript, english.transcript));
}

// A setting that names no language is said, and the next place that names one is used.
TEST_F(E2eLanguages, ASettingThatNamesNoLanguageIsReported) {
  Outcome run = RunSetup({}, InLanguage("deutsch", {{"ARVOS_ANSWERS", "press:2"}, {"LANG", "fr_FR.UTF-8"}}));
  EXPECT_TRUE(LinesInOrder(run.transcript, {Containing("ARVOS_LANGUAGE must be a language such as 'de' or 'fr', "
                                                       "not 'deutsch'"),
                                            R"(dialog 6001 "Ovani - Informations sur le produit" shown)"}));
}

}  // namespace
