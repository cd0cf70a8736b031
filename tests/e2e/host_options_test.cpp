// The host's own options: `--help`, `-h` or `--version` alone on the installer's command line is
// answered by the host, with status 0, and nothing of a host root is made or read; it never
// becomes a target folder for an unattended installation. The `arvos` command tells its version.
#include <filesystem>
#include <string>
#include <vector>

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

// A command line that code page 850 cannot hold is refused by the host before anything of a
// host root is made, with the status of bad use whatever ARVOS_EXIT_STATUS asks: a folder
// passed as its bytes would be another folder's name. Letters the code page has are taken.
TEST_F(E2eHostOptions, ArgumentsTheCodePageCannotHoldAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"C:\\CAFÉ€"}, "ovani-setup: 'C:\\CAFÉ€' holds '€', which code page 850 does not have; nothing was installed\n"},
      {{"/USELIBPATH", "C:\\HELP\xff"}, "ovani-setup: 'C:\\HELP\\xFF' is not UTF-8; nothing was installed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    FreshHost();
    const std::string root = host_ + "/root";
    Outcome run = Run(Program(), c.args,
                      {{"ARVOS_ROOT", root}, {"ARVOS_EXIT_STATUS", "outcome"}, {"ARVOS_REPORT", host_ + "/report.json"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.said);
    EXPECT_FALSE(fs::exists(root)) << "a host root was made";
    EXPECT_FALSE(fs::exists(host_ + "/report.json"));
  }
  FreshHost();
  fs::create_directories(DriveC("CAFÉ"));
  Outcome run = RunSetup({"C:\\CAFÉ"});
  EXPECT_EQ(LastStatus(run), "Successfully installed.") << run.err;
  EXPECT_TRUE(fs::exists(DriveC("CAFÉ/OVANI.DLL")));
}

}  // namespace
