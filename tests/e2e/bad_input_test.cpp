// Target directories that the installer cannot or can hardly use, given to the real installer
// program: too long (259, 260 and 4000 characters), holding "%0" and "%%", holding bytes above
// 127, read-only, or on a disk that is full (a real tmpfs that fills up, and a fault rule that
// answers the disk-full code). Each run must end with the installer's own message, and leave
// the previous installation's files, profile entries and desktop objects as they were.
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "arvos/text/codepage.h"
#include "tests/support/setup_program.h"
#include "tests/support/scratch_disk.h"

namespace {

using namespace testing_support;

namespace fs = std::filesystem;
using testing_support::ScratchDisk;

// The installer's caption, with its build date.
const std::string kCaption = Caption();
constexpr const char* kErrorBox = "ENTER|ERROR|DEFAULT1|MOVABLE";
constexpr const char* kFailed = "Installation did not succeed.";
constexpr const char* kSucceeded = "Successfully installed.";

std::string PathNotValid(const std::string& path) { return "Path '" + path + "' is not valid."; }

std::string CopyFailed(int code) {
  std::string number = std::to_string(code);
  return "FileCopy failed with a return code of " + number + ".  Type HELP SYS" + number +
         " at an Arvos command prompt for a list of possible causes of the error.";
}

// A text as the headless transcript quotes it: in quotes, backslashes, quotes and line breaks
// escaped, in UTF-8.
std::string Transcribed(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') (out += '\\') += c;
    else out += c;
  }
  return arvos::text::ToUtf8(out + "\"");
}

// An Arvos directory on drive C of exactly `length` characters: "C:\LONG", then folders of up
// to 60 copies of `letter`. Directories of one letter are prefixes of one another, so the first
// 259 characters of a longer one are the directory of 259.
std::string LongDirectory(std::size_t length, char letter) {
  std::string directory = "C:\\LONG";
  while (directory.size() < length) {
    directory += '\\';
    directory += std::string(std::min<std::size_t>(60, length - directory.size()), letter);
  }
  return directory;
}

// Every file under a folder with its bytes: what a run added, removed or changed shows here,
// half-written temporary files included.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

class E2eBadInputTargets : public SetupProgram {
 protected:
  // The Linux folder of an Arvos directory on drive C.
  std::string FolderOf(const std::string& arvosDirectory) const {
    std::string relative = arvosDirectory.substr(3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return DriveC(relative);
  }

  // The texts of the install worker's boxes, each checked to be an error box of the installer.
  static std::vector<std::string> WorkerBoxes(const Outcome& run) {
    std::vector<std::string> texts;
    for (const TraceRow& row : OfOp(WorkerRows(run.trace), "MessageBox")) {
      EXPECT_EQ(row.args.size(), 4u);
      if (row.args.size() < 4) continue;
      EXPECT_TRUE(row.args[0].starts_with("Ovani - Installation (")) << row.args[0];
      EXPECT_EQ(row.args[2], kErrorBox);
      texts.push_back(row.args[1]);
    }
    return texts;
  }

  // A refused run: exactly the one error box, the failure in the status line, and the dialog
  // left open until its close request.
  static void ExpectRefused(const Outcome& run, const std::string& box) {
    EXPECT_EQ(WorkerBoxes(run), std::vector<std::string>{box});
    EXPECT_EQ(LastStatus(run), kFailed);
    const Lines& lines = run.transcript;
    EXPECT_TRUE(FindLine(lines, Containing("error: " + Transcribed(box) + " [ENTER*]"))) << run.err;
    EXPECT_TRUE(FindLine(lines, Containing("dialog 6000 \"Ovani - Installation\" dismissed (2)"))) << run.err;
  }
};

// ---- Directories that can never hold the files ---------------------------------------------

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  std::string box;  // the worker's one error box
};

const std::string kLong259 = LongDirectory(259, 'D');
const std::string kHelp259 = LongDirectory(259, 'H');

const RefusedCase kRefusedTargets[] = {
    {"module directory of 259 characters: the whole target path named", {kLong259},
     PathNotValid(kLong259 + "\\OVANI.DLL")},
    {"260 characters: cut to the first 259", {LongDirectory(260, 'D')}, PathNotValid(kLong259 + "\\OVANI.DLL")},
    {"4000 characters: cut to the first 259", {LongDirectory(4000, 'D')}, PathNotValid(kLong259 + "\\OVANI.DLL")},
    {"help directory of 4000 characters: the module replaced, the help path named",
     {"/USELIBPATH", LongDirectory(4000, 'H')}, PathNotValid(kHelp259 + "\\OVANI.HLP")},
    {"placeholders in a directory that does not exist: shown as typed", {"c:\\%0%1\\%%\\%9%"},
     PathNotValid("C:\\%0%1\\%%\\%9%\\OVANI.DLL")},
    {"letters above ASCII in a directory that does not exist: shown as they are", {"c:\\caf\xc3\x89\\\xc2\xa0\xe2\x96\xa0"},
     PathNotValid("C:\\CAF\x90\\\xff\xfe\\OVANI.DLL")},
};

// Over a previous installation: every run is refused with its path named, and the installed
// files, the profile and the desktop stay as they were. The long directories exist, so it is
// their length that is refused, not their absence.
TEST_F(E2eBadInputTargets, RefusedDirectoriesAreNamedAndChangeNothing) {
  fs::create_directories(FolderOf(kLong259));
  fs::create_directories(FolderOf(kHelp259));
  RunSetup({"/USELIBPATH"});
  ASSERT_TRUE(Exists("ARVOS/DLL/OVANI.DLL"));
  const Snapshot installed = Take();
  const auto files = FilesUnder(DriveC(""));

  for (const RefusedCase& c : kRefusedTargets) {
    SCOPED_TRACE(c.name);
    Outcome run = RunSetup(c.args);
    ExpectRefused(run, c.box);
    ExpectSame(Take(), installed);
    EXPECT_TRUE(FilesUnder(DriveC("")) == files) << "files under drive C changed";
  }
}

// Typed into the fields, 4000 characters are cut to 259 each; the confirmation and the delete
// prompt show the cut directories and paths whole. The cut paths name no file the host would
// touch, so answering Yes to the delete prompt deletes nothing; a file that is not there is no
// failure, so no box follows.
TEST_F(E2eBadInputTargets, TypedDirectoriesOf4000CharactersAreShownCutAndWhole) {
  const std::string typed =
      "type:1002:" + LongDirectory(4000, 'D') + ";type:1003:" + LongDirectory(4000, 'H') + ";";
  Outcome install = RunSetup({}, {{"ARVOS_ANSWERS", typed + "press:1;yes"}});
  std::string question = "About to install Ovani.\r\r" + SourceFolder() + "OVANI.DLL will be copied to " + kLong259 +
                         " and " + SourceFolder() + "OVANI.HLP will be copied to " + kHelp259 + ".\r\rContinue?";
  EXPECT_TRUE(
      SameSteps(OfOp(ThreadRows(install.trace, "main"), "MessageBox"),
                {{"MessageBox", {kCaption, question, "YESNO|QUESTION|DEFAULT1|MOVABLE|APPLMODAL", "0"}, "YES"}}))
      << "confirmation";
  ExpectRefused(install, PathNotValid(kLong259 + "\\OVANI.DLL"));

  RunSetup({"/USELIBPATH"});
  const auto files = FilesUnder(DriveC(""));
  Outcome uninstall = RunSetup({}, {{"ARVOS_ANSWERS", typed + "press:1001;yes;yes"}});
  std::string prompt = "Successfully uninstalled.\r\rDo you want to delete " + kLong259 + "\\OVANI.DLL and " + kHelp259 +
                       "\\OVANI.HLP?";
  auto boxes = OfOp(ThreadRows(uninstall.trace, "main"), "MessageBox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].args[1], prompt);
  EXPECT_EQ(boxes[1].result, "YES");
  EXPECT_TRUE(FilesUnder(DriveC("")) == files) << "a file was deleted";
}

// ---- Unusual directories that do exist -----------------------------------------------------

struct PlacedCase {
  const char* name;
  std::vector<std::string> args;
  std::string moduleFolder, helpFolder;  // Linux folders below drive C, made before the run
  std::string module;                    // the full target module path: classes and icons use it
};

const std::string kLong249 = LongDirectory(249, 'D');

const PlacedCase kPlacedTargets[] = {
    {"placeholders in the directories", {"c:\\p%0\\q%%", "c:\\h%1%"}, "P%0/Q%%", "H%1%", "C:\\P%0\\Q%%\\OVANI.DLL"},
    // Arguments are UTF-8 and used in the code page ("é" is 0x82, the no-break space 0xFF); the
    // folders on disk are UTF-8.
    {"letters beyond ASCII, matched without regard to the case of the ASCII letters",
     {"c:\\café\\été", "c:\\\xc2\xa0"}, "café/été", "\xc2\xa0", "C:\\CAF\x82\\\x82T\x82\\OVANI.DLL"},
    {"a directory of 249 characters: its module path is the longest that fits", {kLong249},
     kLong249.substr(3), "ARVOS/HELP", kLong249 + "\\OVANI.DLL"},
};

// The installation lands in the directories as typed (only the ASCII letters upper-cased), and
// the status line, the classes and the icon setups carry the path as it is: nothing in it is
// read as a placeholder.
TEST_F(E2eBadInputTargets, UnusualDirectoriesThatExistAreInstalledInto) {
  for (const PlacedCase& c : kPlacedTargets) {
    SCOPED_TRACE(c.name);
    FreshHost();
    std::string moduleFolder = c.moduleFolder, helpFolder = c.helpFolder;
    std::replace(moduleFolder.begin(), moduleFolder.end(), '\\', '/');
    fs::create_directories(DriveC(moduleFolder));
    fs::create_directories(DriveC(helpFolder));
    Outcome run = RunSetup(c.args);

    EXPECT_TRUE(WorkerBoxes(run).empty());
    EXPECT_EQ(LastStatus(run), kSucceeded);
    EXPECT_EQ(ReadFile(DriveC(moduleFolder + "/OVANI.DLL")), SourceFile("OVANI.DLL"));
    EXPECT_EQ(ReadFile(DriveC(helpFolder + "/OVANI.HLP")), SourceFile("OVANI.HLP"));
    auto worker = WorkerRows(run.trace);
    auto status = OfOp(worker, "ControlSetText");
    EXPECT_TRUE(std::any_of(status.begin(), status.end(),
                            [&](const TraceRow& r) { return r.args[1] == "Loading " + c.module + "..."; }));
    auto favourite = std::find_if(worker.begin(), worker.end(), [](const TraceRow& r) {
      return r.op == "ShellCreateObject" && r.args.size() > 1 && r.args[1] == "Favorite Place";
    });
    ASSERT_NE(favourite, worker.end());
    EXPECT_EQ(favourite->args[2], "ICONRESOURCE=4 " + c.module + ";MAKEDEFAULT=YES");
    std::vector<arvos::ShellClass> classes = arvos::TheHost().Desktop().Classes();
    EXPECT_EQ(classes.size(), 8u);
    for (const arvos::ShellClass& shellClass : classes) {
      if (shellClass.name != "DSFolder") {
        EXPECT_EQ(shellClass.module, c.module) << shellClass.name;
      }
    }
  }
}

// ---- Folders that take no files: read-only, full -------------------------------------------

struct FolderCase {
  const char* name;
  bool installedBefore;  // the two files are in the folder already: the module is replaced
  const char* faults;    // for the rule-made cases
};

class E2eBadInputFolders : public E2eBadInputTargets {
 protected:
  static constexpr const char* kFolder = "C:\\TARGET";

  // Installs into the folder when the case asks for it, lets `spoil` make the folder take no
  // more files, then installs into it again: one box with `box`, and nothing changed.
  template <typename Spoil>
  void Check(const FolderCase& c, const std::string& box, Spoil spoil) {
    if (c.installedBefore) {
      RunSetup({kFolder, kFolder});
      ASSERT_TRUE(Exists("TARGET/OVANI.DLL"));
    }
    spoil();
    if (HasFatalFailure()) return;
    const Snapshot before = Take();
    const auto files = FilesUnder(DriveC(""));
    Outcome run = RunSetup({kFolder, kFolder}, {{"ARVOS_FAULTS", c.faults}});
    ExpectRefused(run, box);
    ExpectSame(Take(), before);
    // No half file, no temporary file left behind, the earlier files as they were.
    EXPECT_TRUE(FilesUnder(DriveC("")) == files) << "files under drive C changed";
  }
};

const FolderCase kDiskFull[] = {
    {"first installation", false, ""},
    {"reinstallation: the module is replaced", true, ""},
};

const FolderCase kDiskFullByRule[] = {
    {"first installation: the copy answers 112", false, "FileCopy:OVANI.DLL=112"},
    {"reinstallation: the replacement answers 112", true, "ModuleReplace=112"},
};

const FolderCase kReadOnly[] = {
    {"first installation", false, ""},
    {"reinstallation: the module is replaced", true, ""},
};

TEST_F(E2eBadInputFolders, FullDiskIsReportedWithItsCode) {
  for (const FolderCase& c : kDiskFull) {
    SCOPED_TRACE(c.name);
    FreshHost();
    ScratchDisk disk(DriveC("TARGET"), 16 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    Check(c, CopyFailed(112), [&] { disk.Fill(); });
  }
}

TEST_F(E2eBadInputFolders, FullDiskMadeByAFaultRuleIsReportedAlike) {
  for (const FolderCase& c : kDiskFullByRule) {
    SCOPED_TRACE(c.name);
    FreshHost();
    fs::create_directories(DriveC("TARGET"));
    Check(c, CopyFailed(112), [] {});
  }
}

// Read-only through a remount, which binds root as well; where mounting is refused, through
// the folder's permissions, which bind only other users.
TEST_F(E2eBadInputFolders, ReadOnlyFolderIsReportedAsAccessDenied) {
  for (const FolderCase& c : kReadOnly) {
    SCOPED_TRACE(c.name);
    FreshHost();
    ScratchDisk disk(DriveC("TARGET"), 16 << 20);
    if (!disk.Mounted() && ::geteuid() == 0) GTEST_SKIP() << "root may write anywhere unless a tmpfs is mounted";
    Check(c, CopyFailed(5), [&] {
      if (disk.Mounted()) {
        ASSERT_EQ(disk.MakeReadOnly(), "");
      } else {
        fs::permissions(DriveC("TARGET"), fs::perms::owner_read | fs::perms::owner_exec);
      }
      ASSERT_NE(::access(DriveC("TARGET").c_str(), W_OK), 0) << "the folder is still writable";
    });
  }
}

}  // namespace
