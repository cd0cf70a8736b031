// The run report knows how a run ended from the installer's own status texts: each text the
// installer's string table gives for an ending must decide the outcome the report promises, so
// that a change of wording in the table cannot leave reports saying "cancelled".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "boundary/run_report.h"
#include "installer/common/ids.h"
#include "installer/resources/resources.h"

namespace {

const char* TableText(std::uint32_t id) {
  for (const auto& s : StringResources)
    if (s.id == id) return s.text;
  return nullptr;
}

TEST(RunReportTexts, EveryEndingTextOfTheStringTableDecidesItsOutcome) {
  struct Case {
    std::uint32_t id;
    std::string outcome;
  } const cases[] = {
      {kTextInstalled, "installed"},
      {kTextInstalledWithErrors, "installed-with-errors"},
      {kTextInstallFailed, "not-installed"},
      {kTextUninstalled, "uninstalled"},
      {kTextFilesLeft, "uninstalled"},
      {kTextUninstallIncomplete, "uninstall-incomplete"},
  };
  for (const Case& c : cases) {
    const char* text = TableText(c.id);
    ASSERT_NE(text, nullptr) << "string " << c.id;
    SCOPED_TRACE(text);
    const char* outcome = boundary::OutcomeOfStatus(text);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome, c.outcome);
  }
  // A progress text decides nothing.
  EXPECT_EQ(boundary::OutcomeOfStatus("Creating Address Book..."), nullptr);
}

}  // namespace
