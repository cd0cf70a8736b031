// Target folders whose names go beyond ASCII, through installation, detection and
// uninstallation by the real installer program. Names on disk are UTF-8; the installer works in
// the host's code page (850), where "É" is 0x90 and "é" 0x82. Arguments and typed texts are
// given in UTF-8 as a person would give them; the trace shows the code page bytes and the
// transcript UTF-8 again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "arvos/text/codepage.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

namespace fs = std::filesystem;

struct NameCase {
  const char* name;
  std::vector<std::string> folders;  // made below drive C before the run (UTF-8)
  std::string moduleDir, helpDir;    // as given on the command line and typed later (UTF-8)
  std::string module;                // the module path the installer uses, in the code page
  std::string moduleFile, helpFile;  // where the files land below drive C (UTF-8); empty: refused
};

const NameCase kNames[] = {
    {"existing folders with accented capitals", {"CAFÉ", "HILFE ÄÖÜ"}, "c:\\CAFÉ", "c:\\hilfe ÄÖÜ",
     "C:\\CAF\x90\\OVANI.DLL", "CAFÉ/OVANI.DLL", "HILFE ÄÖÜ/OVANI.HLP"},
    {"an accented folder in small letters, its ASCII letters typed in capitals", {"café", "aide"}, "C:\\CAFé",
     "c:\\aide", "C:\\CAF\x82\\OVANI.DLL", "café/OVANI.DLL", "aide/OVANI.HLP"},
    {"code page letters beyond Latin-1 accents", {"Ärger ßıÿ", "Ørsted"}, "c:\\Ärger ßıÿ", "c:\\Ørsted",
     "C:\\\x8E" "RGER \xE1\xD5\x98\\OVANI.DLL", "Ärger ßıÿ/OVANI.DLL", "Ørsted/OVANI.HLP"},
    // Only ASCII letters ignore case: "é" does not name the folder "É", so the folder is missing.
    {"é typed for an existing É", {"CAFÉ", "AIDE"}, "c:\\café", "c:\\aide", "C:\\CAF\x82\\OVANI.DLL", "", ""},
};

class E2eAccentedNames : public SetupProgram {};

// Installs into the folders, finds the installation on the next start, and uninstalls it with
// the folders typed in; the delete prompt deletes the files where they were put. A name typed
// with an accented letter in the other case is refused as a path that is not valid.
TEST_F(E2eAccentedNames, InstallDetectAndUninstall) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    FreshHost();
    for (const std::string& folder : c.folders) fs::create_directories(DriveC(folder));
    const Snapshot before = Take();

    Outcome install = RunSetup({c.moduleDir, c.helpDir});
    if (c.moduleFile.empty()) {
      auto boxes = OfOp(WorkerRows(install.trace), "MessageBox");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].args[1], "Path '" + c.module + "' is not valid.");
      EXPECT_EQ(LastStatus(install), "Installation did not succeed.");
      ExpectSame(Take(), before);
      continue;
    }
    EXPECT_EQ(LastStatus(install), "Successfully installed.") << install.err;
    EXPECT_EQ(ReadFile(DriveC(c.moduleFile)), SourceFile("OVANI.DLL"));
    EXPECT_EQ(ReadFile(DriveC(c.helpFile)), SourceFile("OVANI.HLP"));
    std::vector<arvos::ShellClass> classes = arvos::TheHost().Desktop().Classes();
    EXPECT_EQ(classes.size(), 8u);
    for (const arvos::ShellClass& shellClass : classes) {
      if (shellClass.name != "DSFolder") {
        EXPECT_EQ(shellClass.module, c.module) << shellClass.name;
      }
    }

    // Detection: the next start offers to reinstall.
    Outcome detected = RunSetup({});
    EXPECT_EQ(InstallButton(detected), "~Reinstall");

    const std::string typed = "type:1002:" + c.moduleDir + ";type:1003:" + c.helpDir + ";";
    Outcome uninstall = RunSetup({}, {{"ARVOS_ANSWERS", typed + "press:1001;yes;yes"}});
    EXPECT_FALSE(fs::exists(DriveC(c.moduleFile)));
    EXPECT_FALSE(fs::exists(DriveC(c.helpFile)));
    ExpectSame(Take(), before);
    // The transcript shows the delete prompt's module path in UTF-8 (backslashes doubled).
    std::string shown;
    for (char ch : arvos::text::ToUtf8(c.module)) shown += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    EXPECT_NE(uninstall.err.find("delete " + shown + " and "), std::string::npos) << uninstall.err;
  }
}

}  // namespace
