// The host's own options: `--help`, `-h` or `--version` alone on the installer's command line is
// answered by the host, with status 0, and nothing of a host root is made or read; it never
// becomes a target folder for an unattended installation. The `arvos` command tells its version.
#include <filesystem>
#include <string>

#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

class E2eHostOptions : public SetupProgram {};

TEST_F(E2eHostOptions, HelpAndVersionAreAnsweredAndNothingIsInstalled) {
  struct Case {
    const char* option;
    const char* said;  // the beginning of what stdout shows
  } cases[] = {
      {"--help", "Usage: ovani-setup [MODULE-FOLDER | /USELIBPATH [HELP-FOLDER]]\n"},
      {"-h", "Usage: ovani-setup [MODULE-FOLDER | /USELIBPATH [HELP-FOLDER]]\n"},
      {"--version", "ovani-setup 3.0m\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    FreshHost();
    const std::string root = host_ + "/root";
    Outcome run = Run(Program(), {c.option}, {{"ARVOS_ROOT", root}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with(c.said)) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(root)) << "a host root was made";
    EXPECT_FALSE(fs::exists(c.option)) << "the option was taken for a folder";
  }
  const std::string usage = Run(Program(), {"--help"}).out;
  for (const char* part : {"ARVOS_ROOT", "ARVOS_DISPLAY", "ARVOS_ANSWERS", "ARVOS_REPORT", "man ovani-setup"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;

  Outcome version = Run(ARVOS_COMMAND, {"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "arvos 3.0m\n");
}

}  // namespace
