// The target directories as the dialog reads them, through the real installer program: an empty
// field is refused before anything is copied or registered, and withholds only the offer to
// delete the files after an uninstallation; a directory without a drive, or relative, is made
// full before it is confirmed and used; an uninstallation that leaves the product installed is
// not reported as a success.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

// The installer's caption, with its build date.
const std::string kCaption = Caption();
constexpr const char* kErrorBox = "ENTER|ERROR|DEFAULT1|MOVABLE";

class E2eTargetPaths : public SetupProgram {
 protected:
  std::vector<TraceRow> MainBoxes(const Outcome& run) { return OfOp(ThreadRows(run.trace, "main"), "MessageBox"); }
};

struct EmptyFieldCase {
  const char* name;
  bool installedFirst;
  const char* answers;
  const char* refusedPath;  // the path message 265 names
};

const EmptyFieldCase kEmptyFields[] = {
    {"install, module field empty", false, "type:1002:;press:1", "OVANI.DLL"},
    {"install, help field empty", false, "type:1003:;press:1", "OVANI.HLP"},
    {"install, the focused module field emptied with Ctrl+U", false, "key:ctrl+u;press:1", "OVANI.DLL"},
    {"reinstall, both empty: the module field is named", true, "type:1002:;type:1003:;press:1", "OVANI.DLL"},
};

// An empty field would copy into or register from whatever folder the installer was started
// from (its own sources among them): it is refused, nothing changes, the dialog stays.
TEST_F(E2eTargetPaths, EmptyDirectoryFieldIsRefusedBeforeAnythingChanges) {
  for (const EmptyFieldCase& c : kEmptyFields) {
    SCOPED_TRACE(c.name);
    FreshHost();
    if (c.installedFirst) RunSetup({"/USELIBPATH"});
    Snapshot before = Take();
    Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", c.answers}});

    EXPECT_TRUE(SameSteps(
        MainBoxes(run),
        {{"MessageBox", {kCaption, std::string("Path '") + c.refusedPath + "' is not valid.", kErrorBox, "0"}}}))
        << "boxes";
    EXPECT_TRUE(OfOp(run.trace, "ThreadStart").empty());
    EXPECT_TRUE(OfOp(run.trace, "FileDelete").empty());
    EXPECT_TRUE(OfOp(run.trace, "ShellDestroyObject").empty());
    ExpectSame(Take(), before);
    EXPECT_EQ(Exists("ARVOS/DLL/OVANI.DLL"), c.installedFirst);
    EXPECT_FALSE(SourceFile("OVANI.DLL").empty());
    EXPECT_FALSE(SourceFile("OVANI.HLP").empty());
    // The dialog stayed usable: it waited for its close request.
    EXPECT_TRUE(FindLine(run.transcript, Containing("default: close request"))) << run.err;
  }
}

// The uninstallation uses no directory: it removes the product whatever the fields hold. Only
// the offer to delete the files needs them, so a field that is empty or names no full
// directory withholds that offer alone, and a box names the field in the user's own words.
TEST_F(E2eTargetPaths, UnusableFieldWithholdsOnlyTheOfferToDeleteAfterUninstalling) {
  struct Case {
    const char* name;
    const char* answers;
    std::string box;
  };
  const Case cases[] = {
      {"module field empty", "type:1002:;press:1001;yes;ok",
       "The directory for OVANI.DLL is empty, so the installed files were not offered for deletion."},
      {"help field empty", "type:1003:;press:1001;yes;ok",
       "The directory for OVANI.HLP is empty, so the installed files were not offered for deletion."},
      {"module field on a drive that does not exist, named as typed", "type:1002:q:apps;press:1001;yes;ok",
       "The directory 'q:apps' is not a full path with a drive letter, so the installed files were not offered for "
       "deletion."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    Snapshot fresh = Take();
    RunSetup({"/USELIBPATH"});
    Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", c.answers}});

    ExpectSame(Take(), fresh);
    auto boxes = MainBoxes(run);
    ASSERT_EQ(boxes.size(), 2u) << run.err;
    EXPECT_TRUE(boxes[0].args[1].starts_with("About to uninstall.")) << boxes[0].args[1];
    EXPECT_TRUE(SameSteps({boxes[1]}, {{"MessageBox", {kCaption, c.box, "OK|WARNING|DEFAULT1|MOVABLE|APPLMODAL", "0"}}}));
    EXPECT_TRUE(FindStep(ThreadRows(run.trace, "main"), {"ControlSetText", {"1007", "Successfully uninstalled."}}));
    EXPECT_TRUE(OfOp(run.trace, "FileDelete").empty());
    EXPECT_TRUE(Exists("ARVOS/DLL/OVANI.DLL"));
    EXPECT_TRUE(Exists("ARVOS/HELP/OVANI.HLP"));
  }
}

// "\DIR" and "C:DIR" mean what the current directory makes of them: made full when read, the
// confirmation names the folder that will be written and the classes carry the full path.
TEST_F(E2eTargetPaths, DirectoryWithoutDriveOrRootIsMadeFull) {
  struct Case {
    const char* name;
    std::string typed;
    std::string full;         // as confirmed
    std::string linuxFolder;  // where the module lands
  };
  std::string folder = host_ + "/nodrive";
  std::string typedNoDrive, fullNoDrive = "Z:";
  for (char ch : folder) {
    typedNoDrive += ch == '/' ? '\\' : ch;
    fullNoDrive += ch == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  const Case cases[] = {
      {"a directory from the root of the current drive", typedNoDrive, fullNoDrive, folder},
      {"a drive without a root, the current directory elsewhere", "c:apps", "C:\\APPS", DriveC("apps")},
  };
  // Both on one host: the second is a reinstallation, which registers again all the same.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(c.linuxFolder);
    Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "type:1002:" + c.typed + ";press:1;yes;ok"}});

    auto boxes = MainBoxes(run);
    ASSERT_FALSE(boxes.empty()) << run.err;
    EXPECT_NE(boxes[0].args[1].find(" will be copied to " + c.full + " and "), std::string::npos) << boxes[0].args[1];
    auto registrations = OfOp(WorkerRows(run.trace), "ShellRegisterClass");
    ASSERT_FALSE(registrations.empty());
    for (const auto& row : registrations) EXPECT_EQ(row.args[1], c.full + "\\OVANI.DLL");
    EXPECT_TRUE(std::filesystem::exists(c.linuxFolder + "/OVANI.DLL"));
  }
}

// A failed step that leaves the product installed is no success: no delete prompt, the status
// line and a box say so, Uninstall stays enabled; a rerun without the failure finishes it.
TEST_F(E2eTargetPaths, UninstallationThatLeavesTheProductInstalledSaysSo) {
  Snapshot fresh = Take();
  RunSetup({"/USELIBPATH"});
  Outcome failed = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}, {"ARVOS_FAULTS", "ShellDeregisterClass=0"}});

  auto main = ThreadRows(failed.trace, "main");
  auto end = Slice(
      main, [](const TraceRow& r) { return r.op == "ProfileWriteData" && r.args[0] == "Ovani:Defaults"; },
      [](const TraceRow& r) { return r.op == "ControlSetText" && r.args[0] == "1"; });
  std::erase_if(end, [](const TraceRow& r) {
    return r.op != "ControlSetText" && r.op != "MessageBox" && r.op != "ControlEnable" && r.op != "FileDelete";
  });
  EXPECT_TRUE(SameSteps(
      end, {{"ControlSetText", {"1007", "Uninstallation did not complete."}},
            {"MessageBox",
             {kCaption,
              "The uninstallation did not complete: parts of Ovani are still installed.\r\rChoose Uninstall again to "
              "finish it.",
              "OK|WARNING|DEFAULT1|MOVABLE|APPLMODAL", "0"}},
            {"ControlEnable", {"1001", "1"}},
            {"ControlSetText", {"1", "~Reinstall"}}}))
      << "end of the uninstallation";
  EXPECT_TRUE(Exists("ARVOS/DLL/OVANI.DLL"));
  EXPECT_TRUE(Exists("ARVOS/HELP/OVANI.HLP"));

  RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}});
  ExpectSame(Take(), fresh);
  EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL"));
}

}  // namespace
