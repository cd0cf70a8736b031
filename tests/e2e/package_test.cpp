// The distribution as a user gets it: `cmake --install` into a prefix, then an unattended
// installation run from there, which must find the product files beside the installer it
// reaches through bin/ovani-setup, and leave the product installed.
#include <filesystem>
#include <string>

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
                           "share/bash-completion/completions/arvos", "share/doc/ovani/README.md",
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

}  // namespace
