// Arvos path resolution against the real files of a temporary host root: drive C: is
// <root>/drive_c, drive Z: is the Linux root.
#include "arvos/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "tests/support/temp_host.h"

namespace {

namespace fs = std::filesystem;
using arvos::ReturnCode;

// Changes the process's working folder for one test and restores it afterwards: relative
// Arvos paths are taken against it, and later tests must not inherit it.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() {
    std::error_code ec;
    fs::current_path(saved_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path saved_;
};

// The Arvos form of a Linux path on drive Z: ("/a/b" -> "Z:\a\b").
std::string OnDriveZ(const std::string& linuxPath) {
  std::string arvos = "Z:" + linuxPath;
  for (char& c : arvos)
    if (c == '/') c = '\\';
  return arvos;
}

// One path to resolve. `linuxPath` is what the existing components must resolve to (the rest
// as given); empty when the path names nothing at all, which the resolution must show by
// carrying no Linux path, so that nobody can act on a file outside the drive.
struct ResolveCase {
  const char* name;
  std::string path;
  ReturnCode missingCode;
  std::string linuxPath;
};

// Drive C: holds names that differ only in case (a pair of folders), a name with a letter
// outside ASCII, a plain file to use as a folder and a folder whose name fills most of the
// length limit.
class Paths : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    arvos::TheHost();
    WriteFile(DriveC("Apps/Data.txt"), "data");
    WriteFile(DriveC("Apps/Sub/Deep.txt"), "deep");
    WriteFile(DriveC("Apps/Café.txt"), "cafe");
    WriteFile(DriveC("Apps/Ωmega.txt"), "not in the code page");
    WriteFile(DriveC("Apps/latin\xe9.txt"), "not UTF-8");
    WriteFile(DriveC("Pair/in.txt"), "exact");
    WriteFile(DriveC("PAIR/in.txt"), "upper");
    WriteFile(DriveC("plain.txt"), "plain");
    fs::create_directories(DriveC(longFolder_));
    realRoot_ = fs::canonical(root_).string();
  }

  void Check(const std::vector<ResolveCase>& cases) {
    for (const ResolveCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ": \"" + c.path + "\"");
      arvos::Resolution r = arvos::TheHost().Drives().Resolve(c.path);
      EXPECT_EQ(r.MissingCode(), c.missingCode);
      if (c.linuxPath.empty()) {
        EXPECT_EQ(r.code, arvos::code::kPathNotFound);
        EXPECT_EQ(r.linuxPath, "");
      } else {
        EXPECT_EQ(r.code, arvos::code::kOk);
        EXPECT_EQ(r.linuxPath, c.linuxPath);
      }
    }
  }

  const std::string longFolder_ = std::string(200, 'L');
  std::string realRoot_;  // the root with symbolic links resolved, as drive Z: sees it
};

TEST_F(Paths, ResolvesFullPaths) {
  const std::string c = root_ + "/drive_c";
  // "C:\" (3) + the folder (200) + "\" (1) + a leaf: 55 characters make 259 in all.
  const std::string atLimit = "C:\\" + longFolder_ + "\\" + std::string(55, 'n');
  const std::string overLimit = atLimit + "n";
  Check({
      {"drive root", "C:\\", 0, c},
      {"upper-case drive, backslashes", "C:\\Apps\\Data.txt", 0, c + "/Apps/Data.txt"},
      {"lower-case drive", "c:\\Apps\\Data.txt", 0, c + "/Apps/Data.txt"},
      {"forward slashes", "C:/Apps/Sub/Deep.txt", 0, c + "/Apps/Sub/Deep.txt"},
      {"mixed and repeated separators", "C:\\Apps//Sub\\\\Deep.txt", 0, c + "/Apps/Sub/Deep.txt"},
      {"case differs in every component", "c:\\aPPS\\sub\\DEEP.TXT", 0, c + "/Apps/Sub/Deep.txt"},
      {"dot and dot-dot", "C:\\Apps\\.\\Sub\\..\\Data.txt", 0, c + "/Apps/Data.txt"},
      {"exact match preferred", "C:\\Pair\\in.txt", 0, c + "/Pair/in.txt"},
      {"exact match preferred, other name", "C:\\PAIR\\in.txt", 0, c + "/PAIR/in.txt"},
      {"no exact match: first in byte order", "C:\\pair\\IN.TXT", 0, c + "/PAIR/in.txt"},
      // Arvos names are code page 850: 0x82 is "é", 0x90 "É" and 0x9A "Ü".
      {"code page name of a UTF-8 name on disk", "C:\\Apps\\Caf\x82.txt", 0, c + "/Apps/Café.txt"},
      {"ASCII letters ignore case", "c:\\apps\\CAF\x82.TXT", 0, c + "/Apps/Café.txt"},
      {"other letters keep their case", "C:\\Apps\\CAF\x90.txt", 2, c + "/Apps/CAFÉ.txt"},
      {"a missing name is made in UTF-8", "C:\\Apps\\\x9A" "ber\x82.txt", 2, c + "/Apps/Überé.txt"},
      {"a name on disk that is not UTF-8 is not the code page's byte", "C:\\Apps\\latin\xe9.txt", 2,
       c + "/Apps/latin\xc3\x9a.txt"},
      {"missing leaf keeps the case given", "c:\\apps\\New.TXT", 2, c + "/Apps/New.TXT"},
      {"missing folder", "C:\\Apps\\NoDir\\x.txt", 3, c + "/Apps/NoDir/x.txt"},
      {"file used as a folder", "C:\\PLAIN.TXT\\x", 3, c + "/plain.txt/x"},
      {"path through drive Z:", OnDriveZ(realRoot_) + "\\DRIVE_C\\plain.txt", 0, realRoot_ + "/drive_c/plain.txt"},
      {"259 characters", atLimit, 2, c + "/" + longFolder_ + "/" + std::string(55, 'n')},
      {"260 characters", overLimit, 3, ""},
      {"empty", "", 3, ""},
      {"unmapped drive", "Q:\\x", 3, ""},
      // One level up from drive_c is the host root, which holds drive_c: a resolver that
      // stopped at the root or climbed out would find the file.
      {"dot-dot above the root", "C:\\..\\drive_c\\plain.txt", 3, ""},
      {"dot-dot above the root from a folder", "C:\\Apps\\..\\..\\drive_c\\plain.txt", 3, ""},
      {"dot-dot above the Linux root", "Z:\\..\\tmp", 3, ""},
  });
}

TEST_F(Paths, ResolvesRelativePathsAgainstAFolderOnC) {
  const std::string c = root_ + "/drive_c";
  WorkingFolder cwd(DriveC("Apps"));
  // The current directory is C:\Apps (7 characters): a name of 252 fits as given, but the
  // full path would be 260 long.
  Check({
      {"plain name", "Data.txt", 0, c + "/Apps/Data.txt"},
      {"name in other case", "sub\\deep.txt", 0, c + "/Apps/Sub/Deep.txt"},
      {"dot", ".\\Data.txt", 0, c + "/Apps/Data.txt"},
      {"dot-dot", "..\\plain.txt", 0, c + "/plain.txt"},
      {"dot-dot above the root", "..\\..\\drive_c\\plain.txt", 3, ""},
      {"root of the current drive", "\\plain.txt", 0, c + "/plain.txt"},
      {"root of the current drive, forward slash", "/Apps/Data.txt", 0, c + "/Apps/Data.txt"},
      {"drive and name, current drive", "C:Data.txt", 0, c + "/Apps/Data.txt"},
      {"drive and name, lower case", "c:..\\plain.txt", 0, c + "/plain.txt"},
      {"drive alone is the current directory", "C:", 0, c + "/Apps"},
      {"drive and name, other drive: its root", "Z:tmp", 0, "/tmp"},
      {"missing leaf", "Missing.txt", 2, c + "/Apps/Missing.txt"},
      {"259 characters once made full", std::string(251, 'n'), 2, c + "/Apps/" + std::string(251, 'n')},
      {"260 characters once made full", std::string(252, 'n'), 3, ""},
  });
}

TEST_F(Paths, ResolvesRelativePathsAgainstAFolderOnZ) {
  WorkingFolder cwd(root_);
  Check({
      {"plain names", "drive_c\\Apps\\Data.txt", 0, realRoot_ + "/drive_c/Apps/Data.txt"},
      {"drive and name, other drive: its root", "C:plain.txt", 0, root_ + "/drive_c/plain.txt"},
      {"root of the current drive", "\\", 0, "/"},
  });
}

// Qualifying makes a path full without looking at the disk: the drive, the current directory
// for what is relative, "." and ".." applied; nothing for what names no drive or climbs out.
TEST_F(Paths, QualifiesAgainstTheCurrentDirectory) {
  WorkingFolder cwd(DriveC("Apps"));
  const struct {
    const char* name;
    std::string path;
    std::optional<std::string> full;
  } cases[] = {
      {"already full", "C:\\Apps\\Sub", "C:\\Apps\\Sub"},
      {"full, with dots and doubled separators", "C:\\Apps\\.\\x\\..\\\\Sub\\", "C:\\Apps\\Sub"},
      {"a missing folder is still qualified", "nowhere\\deeper", "C:\\Apps\\nowhere\\deeper"},
      {"root of the current drive", "\\TMP\\X", "C:\\TMP\\X"},
      {"the current drive's root itself", "\\", "C:\\"},
      {"drive and name, other drive: its root", "Z:tmp/x", "Z:\\tmp\\x"},
      {"dot-dot up to the root", "..", "C:\\"},
      {"dot-dot above the root", "..\\..", std::nullopt},
      {"unmapped drive", "Q:\\x", std::nullopt},
      {"empty", "", std::nullopt},
      {"260 characters once made full", std::string(252, 'n'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(arvos::TheHost().Drives().Qualify(c.path), c.full);
  }
}

TEST_F(Paths, ArvosPathOfALinuxFile) {
  const arvos::DriveMap& drives = arvos::TheHost().Drives();
  struct Case {
    const char* name;
    std::string linuxPath;
    std::optional<std::string> arvosPath;
  } cases[] = {
      {"file on C:", DriveC("Apps/Sub/Deep.txt"), "C:\\Apps\\Sub\\Deep.txt"},
      {"drive root", root_ + "/drive_c", "C:\\"},
      {"file yet to be made", DriveC("Apps/Later.txt"), "C:\\Apps\\Later.txt"},
      {"file outside C:", root_ + "/arvos.conf", OnDriveZ(realRoot_) + "\\arvos.conf"},
      {"Linux root", "/", "Z:\\"},
      {"UTF-8 name in the code page", DriveC("Apps/Café.txt"), "C:\\Apps\\Caf\x82.txt"},
      {"a name the code page cannot write has none", DriveC("Apps/Ωmega.txt"), std::nullopt},
      {"a name that is not UTF-8 has none", DriveC("Apps/latin\xe9.txt"), std::nullopt},
      {"inside a folder that has none", DriveC("Apps/Ωmega.txt/x"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drives.ArvosPathOf(c.linuxPath), c.arvosPath);
  }
}

// A drive nested in another and one configured with a trailing slash: the longest folder
// wins, and a sibling folder whose name merely starts like a drive's is not on that drive.
TEST_F(Paths, NestedDrivesAndFolderNamePrefixes) {
  WriteFile(root_ + "/drive_cx/f.txt", "sibling");
  arvos::DriveMap drives({{'C', root_ + "/drive_c"}, {'D', root_ + "/drive_c/Apps/"}, {'Z', "/"}});

  EXPECT_EQ(drives.ArvosPathOf(DriveC("Apps/Data.txt")), "D:\\Data.txt");
  EXPECT_EQ(drives.ArvosPathOf(DriveC("plain.txt")), "C:\\plain.txt");
  EXPECT_EQ(drives.ArvosPathOf(root_ + "/drive_cx/f.txt"), OnDriveZ(realRoot_) + "\\drive_cx\\f.txt");

  arvos::Resolution r = drives.Resolve("d:\\data.TXT");
  EXPECT_EQ(r.MissingCode(), 0u);
  EXPECT_EQ(r.linuxPath, DriveC("Apps/Data.txt"));
}

}  // namespace
