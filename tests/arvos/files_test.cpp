// File services on Arvos paths, on the real files of a temporary host root: every code comes
// from a real situation on disk, none from a fault rule.
#include "arvos/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "arvos/paths.h"
#include "boundary/files.h"
#include "tests/support/temp_host.h"

namespace {

using testing_support::Watchdog;

namespace fs = std::filesystem;
using arvos::CopyMode;
using arvos::ReturnCode;


// Every case starts from the same files on C: a source file, a target folder holding one old
// file, a folder and a pipe where files could be expected.
class Files : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    arvos::TheHost();
    Lay();
  }

  void Lay() {
    fs::remove_all(DriveC("src"));
    fs::remove_all(DriveC("dst"));
    WriteFile(DriveC("src/Data.bin"), "new data");
    WriteFile(DriveC("dst/Old.txt"), "old data");
    fs::create_directories(DriveC("src/Folder"));
    ASSERT_EQ(::mkfifo(DriveC("src/Pipe").c_str(), 0644), 0);
  }

  const arvos::DriveMap& Drives() { return arvos::TheHost().Drives(); }

  // The temporary copy files anywhere in the root: a finished or failed copy leaves none.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (entry.path().filename().string().starts_with(".arvos-copy-")) found.push_back(entry.path().string());
    return found;
  }
};

TEST_F(Files, CopyCases) {
  Watchdog watchdog(20);
  struct Case {
    const char* name;
    const char* source;
    const char* target;
    CopyMode mode;
    ReturnCode code;
    const char* check = nullptr;     // a file inside drive_c to look at afterwards
    const char* contents = nullptr;  // its expected contents; null: it must not exist
  } cases[] = {
      {"replace onto a new name", "C:\\src\\Data.bin", "C:\\dst\\New.bin", CopyMode::kReplace, 0, "dst/New.bin",
       "new data"},
      {"replace an existing file", "C:\\src\\Data.bin", "C:\\dst\\Old.txt", CopyMode::kReplace, 0, "dst/Old.txt",
       "new data"},
      {"replace through other case: same file", "c:\\SRC\\data.BIN", "c:\\DST\\old.TXT", CopyMode::kReplace, 0,
       "dst/Old.txt", "new data"},
      {"replace through other case: no second file", "C:\\src\\Data.bin", "c:\\DST\\old.TXT", CopyMode::kReplace, 0,
       "dst/old.TXT", nullptr},
      {"fail-if-exists onto a new name", "C:\\src\\Data.bin", "C:\\dst\\New.bin", CopyMode::kFailIfExists, 0,
       "dst/New.bin", "new data"},
      {"fail-if-exists onto an existing file", "C:\\src\\Data.bin", "C:\\dst\\Old.txt", CopyMode::kFailIfExists, 5,
       "dst/Old.txt", "old data"},
      {"fail-if-exists onto an existing file in other case", "C:\\src\\Data.bin", "C:\\dst\\OLD.TXT",
       CopyMode::kFailIfExists, 5, "dst/Old.txt", "old data"},
      {"missing source file", "C:\\src\\None.bin", "C:\\dst\\New.bin", CopyMode::kReplace, 2, "dst/New.bin"},
      {"missing source folder", "C:\\nosrc\\Data.bin", "C:\\dst\\New.bin", CopyMode::kReplace, 3, "dst/New.bin"},
      {"missing target folder", "C:\\src\\Data.bin", "C:\\nodst\\New.bin", CopyMode::kReplace, 3, "nodst"},
      {"file as target folder", "C:\\src\\Data.bin", "C:\\dst\\Old.txt\\New.bin", CopyMode::kReplace, 3,
       "dst/Old.txt", "old data"},
      {"unmapped target drive", "C:\\src\\Data.bin", "Q:\\New.bin", CopyMode::kReplace, 3},
      {"source is a folder", "C:\\src\\Folder", "C:\\dst\\New.bin", CopyMode::kReplace, 5, "dst/New.bin"},
      {"source is a pipe", "C:\\src\\Pipe", "C:\\dst\\New.bin", CopyMode::kReplace, 5, "dst/New.bin"},
      {"target is a folder", "C:\\src\\Data.bin", "C:\\src\\FOLDER", CopyMode::kReplace, 5},
      {"target is a folder, fail-if-exists", "C:\\src\\Data.bin", "C:\\src\\Folder", CopyMode::kFailIfExists, 5},
      {"target is a drive root", "C:\\src\\Data.bin", "C:\\", CopyMode::kReplace, 5},
      // Pseudo file systems take no new files, whoever runs the tests (root included).
      {"target folder takes no files (sysfs)", "C:\\src\\Data.bin", "Z:\\sys\\arvos-copy-test", CopyMode::kReplace,
       5},
      {"target folder takes no files (procfs)", "C:\\src\\Data.bin", "Z:\\proc\\arvos-copy-test", CopyMode::kReplace,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay();
    EXPECT_EQ(arvos::FileCopy(Drives(), c.source, c.target, c.mode), c.code);
    if (c.check && c.contents) {
      EXPECT_EQ(ReadFile(DriveC(c.check)), c.contents);
    } else if (c.check) {
      EXPECT_FALSE(fs::exists(DriveC(c.check)));
    }
    EXPECT_EQ(ReadFile(DriveC("src/Data.bin")), "new data");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// More than one buffer's worth of every byte value, zeros included, and an unusual mode: the
// copy must be exact, over an existing file with another mode as well as onto a new name.
TEST_F(Files, CopyKeepsBytesAndMode) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7 + i / 256) % 256);
  WriteFile(DriveC("src/Big.bin"), bytes);
  fs::permissions(DriveC("src/Big.bin"), fs::perms(0751));
  WriteFile(DriveC("dst/Big.bin"), "short");
  fs::permissions(DriveC("dst/Big.bin"), fs::perms(0600));

  for (const char* target : {"C:\\dst\\Big.bin", "C:\\dst\\Fresh.bin"}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(arvos::FileCopy(Drives(), "C:\\src\\Big.bin", target, CopyMode::kReplace), 0u);
    std::string linuxPath = Drives().Resolve(target).linuxPath;
    EXPECT_TRUE(ReadFile(linuxPath) == bytes) << "the copy differs from its source";
    EXPECT_EQ(fs::status(linuxPath).permissions(), fs::perms(0751));
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(Files, DeleteCases) {
  struct Case {
    const char* name;
    const char* path;
    ReturnCode code;
    const char* gone = nullptr;  // a file inside drive_c that must be gone afterwards
  } cases[] = {
      {"a file", "C:\\dst\\Old.txt", 0, "dst/Old.txt"},
      {"a file named in other case", "c:\\DST\\old.TXT", 0, "dst/Old.txt"},
      {"missing file", "C:\\dst\\None.txt", 2},
      {"missing folder", "C:\\nodst\\Old.txt", 3},
      {"file as folder", "C:\\dst\\Old.txt\\x", 3},
      {"a folder", "C:\\src\\Folder", 5},
      {"a drive root", "C:\\", 5},
      {"a pseudo file nobody may remove", "Z:\\proc\\version", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay();
    EXPECT_EQ(arvos::FileDelete(Drives(), c.path), c.code);
    if (c.gone) {
      EXPECT_FALSE(fs::exists(DriveC(c.gone)));
    } else {
      EXPECT_EQ(ReadFile(DriveC("dst/Old.txt")), "old data");
    }
    EXPECT_TRUE(fs::is_directory(DriveC("src/Folder")));
  }
}

TEST_F(Files, CanReadCases) {
  Watchdog watchdog(20);
  struct Case {
    const char* path;
    bool readable;
  } cases[] = {
      {"C:\\src\\Data.bin", true}, {"c:\\SRC\\DATA.BIN", true}, {"C:\\src\\None.bin", false},
      {"C:\\nosrc\\Data.bin", false}, {"C:\\src\\Folder", false}, {"C:\\src\\Pipe", false},
      {"C:\\src\\Data.bin\\x", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(arvos::FileCanRead(Drives(), c.path), c.readable);
  }
}

// The boundary's options and missing arguments; the cases above hold for it as well.
TEST_F(Files, ThroughTheBoundary) {
  EXPECT_EQ(::FileCopy("C:\\src\\Data.bin", "C:\\dst\\Old.txt", kCopyFailIfExists), kErrorAccessDenied);
  EXPECT_EQ(ReadFile(DriveC("dst/Old.txt")), "old data");
  EXPECT_EQ(::FileCopy("C:\\src\\Data.bin", "C:\\dst\\Old.txt", kCopyReplace), kNoError);
  EXPECT_EQ(ReadFile(DriveC("dst/Old.txt")), "new data");
  EXPECT_EQ(::FileCopy(nullptr, "C:\\dst\\Old.txt", kCopyReplace), arvos::code::kInvalidParameter);
  EXPECT_EQ(::FileCopy("C:\\src\\Data.bin", nullptr, kCopyReplace), arvos::code::kInvalidParameter);

  EXPECT_TRUE(::FileCanRead("C:\\dst\\Old.txt"));
  EXPECT_FALSE(::FileCanRead(nullptr));
  EXPECT_EQ(::FileDelete("C:\\dst\\Old.txt"), kNoError);
  EXPECT_EQ(::FileDelete("C:\\dst\\Old.txt"), kErrorFileNotFound);
  EXPECT_FALSE(::FileCanRead("C:\\dst\\Old.txt"));
  EXPECT_EQ(::FileDelete(nullptr), arvos::code::kInvalidParameter);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
