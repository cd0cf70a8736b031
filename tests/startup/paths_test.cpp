// The default target and source paths, computed from the window-system library's file name and
// argument 0: the usual case in any mix of letter case, and the fields' limits, where a path that
// would not fit is left empty rather than cut into another path.
#include "installer/common/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "installer/common/state.h"

namespace {

// A directory of exactly `length` characters (at least 4): "D:" and components of "A"s.
std::string DirectoryOf(std::size_t length) {
  std::string path = "D:";
  while (path.size() < length) {
    std::size_t room = length - path.size();
    std::size_t part = std::min<std::size_t>(room - 1, 40);
    if (room - 1 - part == 1) --part;  // never leave room for a separator alone
    path += "\\" + std::string(part, 'A');
  }
  return path;
}

// The record is global: each case starts from stale paths, as if an earlier computation had
// filled them, and the record is given back as it was found.
class StartupPaths : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = InstallerState; }
  void TearDown() override { InstallerState = saved_; }

  static void FillStale() {
    InstallerStateRecord& s = InstallerState;
    for (char* field : {s.targetModuleDir, s.targetHelpDir, s.targetModulePath, s.targetHelpPath, s.sourceModulePath,
                        s.sourceHelpPath})
      std::strcpy(field, "STALE");
  }

  InstallerStateRecord saved_;
};

struct PathCase {
  std::string name;
  std::string library;
  std::string argument0;
  std::string moduleDir, helpDir, modulePath, helpPath;
  std::string sourceModule, sourceHelp;
};

std::vector<PathCase> Cases() {
  const std::string sys = "D:\\SYS\\DLL\\ZLWIN.DLL";
  const std::string parent255 = DirectoryOf(255);
  const std::string parent254 = DirectoryOf(254);
  const std::string folder259 = DirectoryOf(259);  // with its "\" 260 characters: the most that fits
  const std::string folder260 = DirectoryOf(260);
  return {
      {"installer in lower case", sys, "d:\\install\\setup.exe", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", "D:\\INSTALL\\OVANI.DLL", "D:\\INSTALL\\OVANI.HLP"},
      {"installer in upper case", sys, "D:\\INSTALL\\SETUP.EXE", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", "D:\\INSTALL\\OVANI.DLL", "D:\\INSTALL\\OVANI.HLP"},
      {"installer in mixed case", sys, "d:\\InStAlL\\SeTuP.eXe", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", "D:\\INSTALL\\OVANI.DLL", "D:\\INSTALL\\OVANI.HLP"},
      {"the library's path keeps its case", "c:\\Arvos\\dll\\zlwin.dll", "C:\\SETUP.EXE", "c:\\Arvos\\dll",
       "c:\\Arvos\\HELP", "c:\\Arvos\\dll\\OVANI.DLL", "c:\\Arvos\\HELP\\OVANI.HLP", "C:\\OVANI.DLL", "C:\\OVANI.HLP"},
      {"only ASCII letters are upper-cased", sys, "d:\\caf\xe9\\setup.exe", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", "D:\\CAF\xe9\\OVANI.DLL", "D:\\CAF\xe9\\OVANI.HLP"},
      // The library's full path fits in 259 characters, so only a short file name leaves a
      // directory long enough for "\HELP" beside it not to fit.
      {"help directory of exactly 259 characters", parent254 + "\\D\\Z", "D:\\S.EXE", parent254 + "\\D",
       parent254 + "\\HELP", parent254 + "\\D\\OVANI.DLL", parent254 + "\\HELP\\OVANI.HLP", "D:\\OVANI.DLL",
       "D:\\OVANI.HLP"},
      {"help directory too long is left empty, not cut", parent255 + "\\D\\Z", "D:\\S.EXE", parent255 + "\\D", "",
       parent255 + "\\D\\OVANI.DLL", "", "D:\\OVANI.DLL", "D:\\OVANI.HLP"},
      {"library path too long for the field leaves the targets empty", DirectoryOf(255) + "\\ZLWIN.DLL", "D:\\S.EXE",
       "", "", "", "", "D:\\OVANI.DLL", "D:\\OVANI.HLP"},
      {"library path without a separator leaves the targets empty", "ZLWIN.DLL", "D:\\S.EXE", "", "", "", "",
       "D:\\OVANI.DLL", "D:\\OVANI.HLP"},
      {"argument 0 without a separator names the current directory", sys, "setup.exe", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", "OVANI.DLL", "OVANI.HLP"},
      {"argument 0 with the longest folder that fits", sys, folder259 + "\\s.exe", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", folder259 + "\\OVANI.DLL", folder259 + "\\OVANI.HLP"},
      {"argument 0 too long leaves the sources empty", sys, folder260 + "\\s.exe", "D:\\SYS\\DLL", "D:\\SYS\\HELP",
       "D:\\SYS\\DLL\\OVANI.DLL", "D:\\SYS\\HELP\\OVANI.HLP", "", ""},
  };
}

TEST_F(StartupPaths, DefaultTargetsAndSourcesCaseByCase) {
  for (std::size_t length : {254u, 255u, 259u, 260u}) ASSERT_EQ(DirectoryOf(length).size(), length);
  for (const PathCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    FillStale();
    ComputeDefaultPaths(c.library.c_str(), c.argument0.c_str());
    const InstallerStateRecord& s = InstallerState;
    EXPECT_EQ(s.targetModuleDir, c.moduleDir);
    EXPECT_EQ(s.targetHelpDir, c.helpDir);
    EXPECT_EQ(s.targetModulePath, c.modulePath);
    EXPECT_EQ(s.targetHelpPath, c.helpPath);
    EXPECT_EQ(s.sourceModulePath, c.sourceModule);
    EXPECT_EQ(s.sourceHelpPath, c.sourceHelp);
    // Every field stays terminated within its size.
    EXPECT_LT(std::strlen(s.targetModuleDir), sizeof s.targetModuleDir);
    EXPECT_LT(std::strlen(s.targetHelpDir), sizeof s.targetHelpDir);
    EXPECT_LT(std::strlen(s.sourceModulePath), sizeof s.sourceModulePath);
  }
}

}  // namespace
