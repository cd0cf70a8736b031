// The distribution as a user gets it: `cmake --install` into a prefix, then an unattended
// installation run from there, which must find the product files beside the installer it
// reaches through bin/ovani-setup, and leave the product installed.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/host_state.h"

namespace {

using namespace testing_support;

namespace fs = std::filesystem;

class PackageTest : public SetupProgram {};

TEST_F(PackageTest, InstalledProgramsInstallTheProduct) {
  const std::string prefix = root_ + "/prefix";
  Outcome install = Run(CMAKE_PROGRAM, {"--install", OVANI_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::string privateDir = prefix + "/libexec/ovani";
  for (const char* file : {"bin/arvos", "bin/ovani-setup", "libexec/ovani/ovani-setup", "libexec/ovani/arvos",
                           "libexec/ovani/arvos-probe", "libexec/ovani/OVANI.DLL", "libexec/ovani/arvos-gui.so",
                           "libexec/ovani/OVANI.HLP", "share/man/man1/ovani-setup.1.gz", "share/man/man1/arvos.1.gz",
                           "share/bash-completion/completions/arvos", "share/bash-completion/completions/ovani-setup",
                           "share/doc/ovani/README.md",
                           "share/doc/ovani/DECISIONS.md", "share/doc/ovani/copyright",
                           "share/ovani/ovani-setup-report.schema.json", "share/ovani/ansible/roles/ovani/tasks/main.yml"})
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  EXPECT_TRUE(fs::is_symlink(prefix + "/bin/ovani-setup"));
  EXPECT_TRUE(fs::is_symlink(prefix + "/bin/arvos"));
  // Shared objects in lib/ make the Debian package run ldconfig, for modules no program links.
  EXPECT_FALSE(fs::exists(prefix + "/lib"));

  Outcome setup = Run(prefix + "/bin/ovani-setup", {"/USELIBPATH"});
  EXPECT_EQ(setup.status, 0) << setup.err;
  EXPECT_NE(setup.err.find("Successfully installed."), std::string::npos) << setup.err;
  EXPECT_EQ(setup.err.find("Unable to access"), std::string::npos) << setup.err;
  EXPECT_EQ(FileBytes(DriveC("ARVOS/DLL/OVANI.DLL")), FileBytes(privateDir + "/OVANI.DLL"));
  EXPECT_EQ(FileBytes(DriveC("ARVOS/HELP/OVANI.HLP")), FileBytes(privateDir + "/OVANI.HLP"));

  // The installed completion offers the verbs of a group.
  Outcome completion = Run("/bin/bash", {"-c",
                                         "source \"$1\"; COMP_WORDS=(arvos profile d); COMP_CWORD=2; _arvos; "
                                         "echo \"${COMPREPLY[*]}\"",
                                         "bash", prefix + "/share/bash-completion/completions/arvos"});
  EXPECT_EQ(completion.out, "delete dump\n") << completion.err;

  // The installed command reads the installed host.
  Outcome objects = Run(prefix + "/bin/arvos", {"shell", "objects", "--json"});
  ASSERT_EQ(objects.status, 0) << objects.err;
  nlohmann::json all = nlohmann::json::parse(objects.out, nullptr, false);
  ASSERT_TRUE(all.is_array()) << objects.out;
  bool found = false;
  for (const auto& o : all) found = found || (o["class"] == "OvEvent" && o["title"] == "Medical\r\nAppointment");
  EXPECT_TRUE(found) << objects.out;
}

// The README's first steps after `make run`, each line as a user types it, run by bash on the
// fixture's host (headless, no time scale) with build/dist/ standing for the build's programs:
// every line succeeds, and the folder made with `arvos path` receives the module.
TEST_F(PackageTest, TheReadmesFirstStepsWork) {
  const std::string readme = FileBytes(OVANI_SOURCE_DIR "/README.md");
  const std::size_t section = readme.find("\n## Running the installer\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t start = readme.find("```\n", section) + 4;
  const std::size_t end = readme.find("```\n", start);
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> lines;
  std::istringstream block(readme.substr(start, end - start));
  for (std::string line; std::getline(block, line);) {
    if (line.empty()) continue;
    const std::string dist = OVANI_BUILD_DIR "/dist/";
    for (std::size_t at = 0; (at = line.find("build/dist/", at)) != std::string::npos; at += dist.size())
      line.replace(at, 11, dist);
    lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 4u) << readme.substr(start, end - start);
  for (const std::string& line : lines) {
    Outcome step = Run("/bin/bash", {"-c", line});
    EXPECT_EQ(step.status, 0) << line << "\n" << step.err;
  }
  EXPECT_TRUE(fs::is_regular_file(DriveC("APPS/DLL/OVANI.DLL")));
}

// The Debian package as `make package` makes it, and its debug symbols beside it: built with the
// distribution's hardening, which the package checker finds nothing against, the completions
// in it, and every program's debug information in the debug package under its build id.
TEST_F(PackageTest, DebianPackageIsHardenedWithItsDebugSymbols) {
  if (!OVANI_HARDENED) GTEST_SKIP() << "a sanitizer's build, made without the distribution's hardening";
  if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is not installed (scripts/setup-deps installs it)";
  const std::string folder = root_ + "/package";
  // Made by someone whose files are private by default: the package's are everyone's to read all the same.
  Outcome made = Run("/bin/bash", {"-c", "umask 077 && exec \"$0\" \"$@\"", CPACK_PROGRAM, "--config",
                                   OVANI_BUILD_DIR "/CPackConfig.cmake", "-B", folder});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  std::string deb, ddeb;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".deb") deb = entry.path();
    if (entry.path().extension() == ".ddeb") ddeb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << made.out;
  ASSERT_FALSE(ddeb.empty()) << made.out;

  // Nothing but the one note that a debug package checked without its source must have.
  Outcome checked = Run("/usr/bin/lintian", {"-I", deb, ddeb});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out, "I: ovani-dbgsym: cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package\n");
  EXPECT_EQ(checked.out.find("hardening-no-"), std::string::npos) << checked.out;

  const std::string tree = root_ + "/unpacked";
  ASSERT_EQ(Run("/usr/bin/dpkg-deb", {"-x", deb, tree}).status, 0);
  Outcome debugFiles = Run("/usr/bin/dpkg-deb", {"-c", ddeb});
  ASSERT_EQ(debugFiles.status, 0) << debugFiles.err;
  for (const char* file : {"usr/share/bash-completion/completions/arvos",
                           "usr/share/bash-completion/completions/ovani-setup", "usr/share/lintian/overrides/ovani"})
    EXPECT_TRUE(fs::is_regular_file(tree + "/" + file)) << file;
  for (const char* program : {"ovani-setup", "arvos", "arvos-probe", "OVANI.DLL", "arvos-gui.so"}) {
    SCOPED_TRACE(program);
    const std::string path = tree + "/usr/libexec/ovani/" + program;
    Outcome dynamic =
        Run("/usr/bin/readelf", {"--dynamic", "--program-headers", "--notes", "--dyn-syms", "--wide", path});
    ASSERT_EQ(dynamic.status, 0) << dynamic.err;
    EXPECT_NE(dynamic.out.find("BIND_NOW"), std::string::npos);
    EXPECT_NE(dynamic.out.find("GNU_RELRO"), std::string::npos);
    EXPECT_NE(dynamic.out.find("__stack_chk_fail"), std::string::npos);
    if (std::string(program).find('.') == std::string::npos) {
      EXPECT_NE(dynamic.out.find("PIE"), std::string::npos);
    }
    // Stripped here, its debug information in the debug package under its build id.
    Outcome sections = Run("/usr/bin/readelf", {"--sections", "--wide", path});
    EXPECT_EQ(sections.out.find(".debug_"), std::string::npos);
    EXPECT_EQ(sections.out.find(".comment"), std::string::npos);
    const std::size_t id = dynamic.out.find("Build ID: ");
    ASSERT_NE(id, std::string::npos);
    const std::string buildId = dynamic.out.substr(id + 10, 40);
    EXPECT_NE(debugFiles.out.find("usr/lib/debug/.build-id/" + buildId.substr(0, 2) + "/" + buildId.substr(2) + ".debug"),
              std::string::npos)
        << buildId << "\n" << debugFiles.out;
  }
}

}  // namespace
