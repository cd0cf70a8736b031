// The installer dialog, end to end through the real program: its texts when it opens, the
// status line cleared by every command, Cancel / Escape / the close request, the lock while the
// install worker runs and the unlock when it ends (with the wait pointer in between), the end of
// an unattended installation, a declined confirmation, and the Uninstall command's delete prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/setup_program.h"

namespace {

using namespace setup_test;

// The window handle a ControlWindow row answered, as later rows name it ("=0x107" -> "0x107").
std::string AnsweredHandle(const Row& row) { return row.back().substr(1); }

// The main thread's rows of the dialog's own operations. The profile and shell queries that
// the button state makes (the installed-state detection) are left out.
Rows DialogRows(const Outcome& o) {
  static const std::set<std::string> kOperations = {
      "ControlEnable",   "ControlSetText",     "ControlQueryText", "ControlQueryCheck", "ControlWindow",
      "MenuSetItemAttr", "PointerQuerySystem", "PointerSet",       "WindowSetFocus",    "WindowPlace",
      "WindowQueryText", "WindowSetText",      "WindowDestroy",    "DialogLoad",        "DialogDismiss",
      "DialogProcess",   "MessagePost",        "MessageSend",      "MessageBox",        "ThreadStart",
      "ModuleReplace",   "FileDelete",         "ProfileQueryInt"};
  Rows rows = RowsOf(o.trace);
  std::erase_if(rows, [](const Row& r) { return r.size() < 2 || !kOperations.contains(r[1]); });
  return rows;
}

// The rows after the dialog was centred: what its modal run did.
Rows RunRows(const Outcome& o) {
  Rows rows = Without(DialogRows(o), "PointerQuerySystem", "2");
  auto centred = FindRow(rows, {"main", "WindowPlace", "*", "*", "*", "0xb", "=1"});
  if (!centred) return {};
  return Part(rows, *centred + 1);
}

// The lock rows of MSG_INSTALL_RUNNING, then the unlock rows of MSG_INSTALL_ENDED.
const Rows kLock = {
    {"main", "ControlEnable", "1", "0", "=1"},
    {"main", "ControlEnable", "1001", "0", "=1"},
    {"main", "ControlEnable", "2", "0", "=1"},
    {"main", "ControlWindow", "*", "0x8002", "*"},
    {"main", "MenuSetItemAttr", "*", "0x8004", "1", "0x4000", "0x4000", "=1"},
};
Rows Unlock(const std::string& installed, const std::string& firstButton) {
  return {
      {"main", "PointerQuerySystem", "1", "=1"},
      {"main", "PointerSet", "1", "=1"},
      {"main", "ControlEnable", "1", "1", "=1"},
      {"main", "ControlEnable", "1001", installed, "=1"},
      {"main", "ControlSetText", "1", firstButton, "=1"},
      {"main", "ControlEnable", "2", "1", "=1"},
      {"main", "ControlWindow", "*", "0x8002", "*"},
      {"main", "MenuSetItemAttr", "*", "0x8004", "1", "0x4000", "0x0", "=1"},
  };
}
const Rows kFocusOnCancel = {
    {"main", "ControlWindow", "*", "0x2", "*"},
    {"main", "WindowSetFocus", "*", "=1"},
};

// The focus went to the window that ControlWindow answered just before.
::testing::AssertionResult FocusFollowsLookup(const Rows& rows, std::size_t lookup) {
  if (lookup + 1 >= rows.size()) return ::testing::AssertionFailure() << "no focus change after the lookup";
  if (rows[lookup + 1][2] != AnsweredHandle(rows[lookup]))
    return ::testing::AssertionFailure() << "focus given to " << rows[lookup + 1][2] << ", not to "
                                         << AnsweredHandle(rows[lookup]);
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------

class InstallerDialogOpening : public SetupProgram {};

TEST_F(InstallerDialogOpening, FillsTitleVersionFieldsAndLabelsThenFocusesTheModuleField) {
  Outcome o = RunSetup({});
  EXPECT_EQ(o.status, 0);
  Rows main = DialogRows(o);
  auto closed = FindRow(main, {"main", "WindowDestroy", "..."});  // the product information window
  ASSERT_TRUE(closed);
  Rows creation = Part(main, *closed + 1);
  const std::string version = std::string("Version 3.0m (") + kBuildDate + ", " + kBuildTime + ")";
  // The first five rows in exactly this order, the button state after them, all before the load returns.
  EXPECT_TRUE(SameRows(Part(creation, 0, 9), {
                                                 {"main", "WindowQueryText", "*", "512", "=17"},
                                                 {"main", "WindowSetText", "*", "Ovani - Installation", "=1"},
                                                 {"main", "ControlSetText", "1007", version, "=1"},
                                                 {"main", "ControlSetText", "1002", "C:\\ARVOS\\DLL", "=1"},
                                                 {"main", "ControlSetText", "1003", "C:\\ARVOS\\HELP", "=1"},
                                                 {"main", "ControlSetText", "1004", "OVANI.HLP", "=1"},
                                                 {"main", "ControlSetText", "1005", "OVANI.DLL", "=1"},
                                                 {"main", "ControlWindow", "*", "0x3ea", "*"},
                                                 {"main", "WindowSetFocus", "*", "=1"},
                                             }));
  EXPECT_TRUE(FocusFollowsLookup(creation, 7));
  EXPECT_TRUE(RowsInOrder(creation, {{"main", "WindowSetFocus", "*", "=1"},
                                     {"main", "ControlEnable", "1001", "0", "=1"},
                                     {"main", "ControlSetText", "1", "~Install", "=1"},
                                     {"main", "DialogLoad", "0x1", "0x0", "0", "6000", "*"}}));
  EXPECT_TRUE(LinesInOrder(o.transcript, {kDialogShown, DialogDismissed(2)}));
}

// ---------------------------------------------------------------------------------------------

class InstallerDialogCommands : public SetupProgram {};

struct CommandCase {
  const char* name;
  const char* answers;
  bool installed;  // the product leaves a trace in the profile, so Uninstall is enabled
  Rows first;      // the first rows of the modal run
};

TEST_F(InstallerDialogCommands, EveryCommandClearsTheStatusLineFirstAndOnlyCancelAndCloseDismiss) {
  const Row cleared = {"main", "ControlSetText", "1007", "", "=1"};
  const CommandCase cases[] = {
      {"Install", "press:1;no", false, {cleared, {"main", "MessagePost", "*", "0x1001", "0", "0", "=1"}}},
      {"About",
       "press:1008;press:1",
       false,
       {cleared, {"main", "ProfileQueryInt", "ZL_ControlPanel", "LogoDisplayTime", "2000", "*"}}},
      {"Uninstall", "press:1001;no", true, {cleared, {"main", "ControlQueryText", "1002", "260", "*"}}},
      {"Cancel",
       "press:2",
       false,
       {cleared, {"main", "DialogDismiss", "*", "2", "=1"}, {"main", "DialogProcess", "*", "=2"}}},
      {"Escape, which is Cancel",
       "key:escape",
       false,
       {cleared, {"main", "DialogDismiss", "*", "2", "=1"}, {"main", "DialogProcess", "*", "=2"}}},
      // Not a command: nothing is cleared.
      {"close request",
       "close",
       false,
       {{"main", "DialogDismiss", "*", "2", "=1"}, {"main", "DialogProcess", "*", "=2"}}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.installed) SetProfile("Ovani:Defaults", "Test", "1");
    Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", c.answers}});
    if (c.installed) Run(ARVOS_COMMAND, {"profile", "delete", "Ovani:Defaults"}, {{"ARVOS_TRACE", ""}});
    EXPECT_EQ(o.status, 0);
    Rows run = RunRows(o);
    EXPECT_TRUE(SameRows(Part(run, 0, c.first.size()), c.first));
    ASSERT_FALSE(o.transcript.empty());
    EXPECT_EQ(o.transcript.back(), DialogDismissed(2));
    EXPECT_EQ(CountRows(run, {"main", "DialogDismiss", "*", "2", "=1"}), 1u) << "dismissed once, at the end";
  }
}

// ---------------------------------------------------------------------------------------------

class InstallerDialogInstall : public SetupProgram {};

// Interactive: Install, Yes. The dialog is locked before the worker starts, shows the wait
// pointer while it runs, and is unlocked with the focus on Cancel when it ends.
TEST_F(InstallerDialogInstall, LocksWhileTheWorkerRunsAndUnlocksWhenItEnds) {
  // Pauses of a few milliseconds, so that the display looks at the pointer while the worker
  // runs; no product information window at start, whose timer would no longer be at once.
  SetProfile("ZL_ControlPanel", "LogoDisplayTime", "0");
  Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", "press:1;yes"}, {"ARVOS_TIMESCALE", "0.01"}});
  EXPECT_EQ(o.status, 0);
  Rows main = DialogRows(o);
  EXPECT_TRUE(RowsInOrder(main, {
                                    {"main", "MessagePost", "*", "0x1001", "0", "0", "=1"},
                                    {"main", "WindowPlace", "*", "0", "0", "0xe", "=1"},
                                    {"main", "ControlSetText", "1007", "", "=1"},
                                    {"main", "ControlQueryText", "1002", "260", "*"},
                                    {"main", "ControlQueryText", "1003", "260", "*"},
                                    {"main", "ControlQueryCheck", "1006", "*"},
                                    {"main", "MessageBox", Caption(), "..."},
                                    kLock[0],
                                    {"main", "MessageSend", "*", "0x1002", "0", "0", "=0"},
                                    {"main", "ThreadStart", "40000", "*"},
                                    {"main", "PointerQuerySystem", "2", "=2"},
                                    {"main", "PointerQuerySystem", "1", "=1"},
                                }));
  auto locked = FindRow(main, kLock[0]);
  ASSERT_TRUE(locked);
  Rows lock = Part(main, *locked, *locked + kLock.size());
  ASSERT_TRUE(SameRows(lock, kLock));
  EXPECT_EQ(lock[4][2], AnsweredHandle(lock[3])) << "the system menu of the dialog";

  // The wait pointer only while busy: from the start of the request to its end.
  auto requested = FindRow(main, {"main", "WindowPlace", "*", "0", "0", "0xe", "=1"});
  auto ended = FindRow(main, {"main", "PointerQuerySystem", "1", "=1"});
  ASSERT_TRUE(requested && ended);
  EXPECT_FALSE(FindRow(Part(main, 0, *requested), {"main", "PointerQuerySystem", "2", "=2"}));
  EXPECT_FALSE(FindRow(main, {"main", "PointerQuerySystem", "2", "=2"}, *ended));

  Rows unlocking = Unlock("1", "~Reinstall");
  unlocking.insert(unlocking.end(), kFocusOnCancel.begin(), kFocusOnCancel.end());
  Rows afterEnd = Part(main, *ended, *ended + unlocking.size());
  ASSERT_TRUE(SameRows(afterEnd, unlocking));
  EXPECT_EQ(afterEnd[7][2], AnsweredHandle(afterEnd[6])) << "the system menu of the dialog";
  EXPECT_TRUE(FocusFollowsLookup(afterEnd, 8));
  EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  ASSERT_FALSE(o.transcript.empty());
  EXPECT_EQ(o.transcript.back(), DialogDismissed(2));
}

struct UnattendedEndCase {
  const char* name;
  const char* faults;
  Rows end;  // from the end of the worker to the end of the modal run
  std::vector<std::string> lastLines;
};

TEST_F(InstallerDialogInstall, UnattendedSuccessClosesWithOneFailureStaysOpenOnCancel) {
  Rows success = Unlock("1", "~Reinstall");
  success.push_back({"main", "DialogDismiss", "*", "1", "=1"});
  success.push_back({"main", "DialogProcess", "*", "=1"});
  Rows failure = Unlock("*", "*");
  failure.insert(failure.end(), kFocusOnCancel.begin(), kFocusOnCancel.end());
  failure.push_back({"main", "DialogDismiss", "*", "2", "=1"});  // the display's close request
  failure.push_back({"main", "DialogProcess", "*", "=2"});
  const UnattendedEndCase cases[] = {
      {"success", "", success, {"text 6000.1 \"~Reinstall\"", DialogDismissed(1)}},
      {"failure", "FileCopy:OVANI.HLP=112", failure, {"default: close request", DialogDismissed(2)}},
  };
  for (const UnattendedEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunSetup({"/USELIBPATH"}, {{"ARVOS_FAULTS", c.faults}});
    EXPECT_EQ(o.status, 0);
    Rows main = Without(DialogRows(o), "PointerQuerySystem", "2");
    auto ended = FindRow(main, {"main", "PointerQuerySystem", "1", "=1"});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(SameRows(Part(main, *ended), c.end));
    ASSERT_GE(o.transcript.size(), c.lastLines.size());
    EXPECT_TRUE(SameLines(Part(o.transcript, o.transcript.size() - c.lastLines.size()), c.lastLines));
    EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  }
}

TEST_F(InstallerDialogInstall, DeclinedConfirmationLocksNothingAndLeavesTheStatusEmpty) {
  Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", "press:1;no"}});
  EXPECT_EQ(o.status, 0);
  Rows main = DialogRows(o);
  for (const Row& never : {kLock[0], kLock[2], kLock[4], Row{"main", "ThreadStart", "..."},
                           Row{"main", "MessageSend", "*", "0x1002", "..."}}) {
    EXPECT_FALSE(FindRow(main, never)) << ShowRow(never);
  }
  auto declined =
      FindRow(main, {"main", "MessageBox", Caption(), "*", "YESNO|QUESTION|DEFAULT1|MOVABLE|APPLMODAL", "0", "=NO"});
  ASSERT_TRUE(declined);
  Rows expected = {{"main", "MessagePost", "*", "0x1003", "0", "0", "=1"}};
  for (const Row& r : Unlock("0", "~Install")) expected.push_back(r);
  expected.insert(expected.end(), kFocusOnCancel.begin(), kFocusOnCancel.end());
  expected.push_back({"main", "DialogDismiss", "*", "2", "=1"});
  expected.push_back({"main", "DialogProcess", "*", "=2"});
  EXPECT_TRUE(SameRows(Part(main, *declined + 1), expected));
  // The status line was emptied by the request and nothing wrote it again.
  EXPECT_TRUE(LinesInOrder(o.transcript, {"action press:1", "text 6000.1007 \"\"", "box answered NO"}));
  auto answered = FindLine(o.transcript, "box answered NO");
  ASSERT_TRUE(answered);
  EXPECT_FALSE(FindLine(o.transcript, "text 6000.1007 {...}", *answered));
}

// ---------------------------------------------------------------------------------------------

class InstallerDialogUninstall : public SetupProgram {};

struct UninstallCase {
  const char* name;
  const char* answers;  // after the fields are typed and Uninstall pressed
  Rows after;           // rows from Uninstall's own question on, in order
  bool filesRemain;
  const char* status;  // the status line's last text
};

// The product is installed into C:\MODS and C:\HELPS; the fields are then typed in lower case,
// and the delete prompt names the paths built from them.
TEST_F(InstallerDialogUninstall, DeletePromptNamesTheFieldsPathsAndDeletesOnlyOnYes) {
  WriteFile(DriveC("mods/keep"), "");
  WriteFile(DriveC("helps/keep"), "");
  const std::string prompt =
      "Successfully uninstalled.\r\rDo you want to delete C:\\MODS\\OVANI.DLL and C:\\HELPS\\OVANI.HLP?";
  const std::string style = "YESNO|QUESTION|DEFAULT2|MOVABLE|APPLMODAL";
  const Row question = {"main", "MessageBox", Caption(), "*", "YESNO|WARNING|DEFAULT2|MOVABLE", "0", "*"};
  const Row buttonsRecomputed = {"main", "ControlSetText", "1", "*", "=1"};
  const UninstallCase cases[] = {
      {"uninstall declined",
       "no",
       {question,
        {"main", "ControlSetText", "1007", "", "=1"},
        {"main", "ControlEnable", "1001", "1", "=1"},
        {"main", "ControlSetText", "1", "~Reinstall", "=1"}},
       true,
       ""},
      {"deletion declined",
       "yes;no",
       {question,
        {"main", "ControlSetText", "1007", "Successfully uninstalled.", "=1"},
        {"main", "MessageBox", Caption(), prompt, style, "0", "=NO"},
        {"main", "ControlEnable", "1001", "0", "=1"},
        {"main", "ControlSetText", "1", "~Install", "=1"}},
       true,
       "Successfully uninstalled."},
      {"deletion accepted",
       "yes;yes",
       {question,
        {"main", "ControlSetText", "1007", "Successfully uninstalled.", "=1"},
        {"main", "MessageBox", Caption(), prompt, style, "0", "=YES"},
        {"main", "ModuleReplace", "C:\\MODS\\OVANI.DLL", "-", "-", "*"},
        {"main", "FileDelete", "C:\\MODS\\OVANI.DLL", "=0"},
        {"main", "FileDelete", "C:\\HELPS\\OVANI.HLP", "=0"},
        {"main", "ControlEnable", "1001", "0", "=1"},
        {"main", "ControlSetText", "1", "~Install", "=1"}},
       false,
       "Successfully uninstalled."},
  };
  for (const UninstallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome installed = RunSetup({"c:\\mods", "c:\\helps"});
    ASSERT_FALSE(installed.transcript.empty());
    ASSERT_EQ(installed.transcript.back(), DialogDismissed(1)) << "the installation to prepare the case";
    Outcome o = RunSetup(
        {}, {{"ARVOS_ANSWERS", std::string("type:1002:c:\\mods;type:1003:c:\\helps;press:1001;") + c.answers}});
    EXPECT_EQ(o.status, 0);
    Rows main = Without(DialogRows(o), "PointerQuerySystem", "2");
    EXPECT_TRUE(RowsInOrder(main, c.after));
    auto asked = FindRow(main, question);
    ASSERT_TRUE(asked);
    Rows later = Part(main, *asked);
    if (c.filesRemain) {
      EXPECT_FALSE(FindRow(later, {"main", "FileDelete", "..."}));
    }
    // The status line's last text, and the buttons recomputed after it.
    Row lastStatus;
    for (const Row& r : later)
      if (r.size() > 3 && r[1] == "ControlSetText" && r[2] == "1007") lastStatus = r;
    ASSERT_FALSE(lastStatus.empty());
    EXPECT_EQ(lastStatus[3], c.status);
    EXPECT_TRUE(FindRow(later, buttonsRecomputed));
    EXPECT_EQ(fs::exists(DriveC("mods/OVANI.DLL")), c.filesRemain);
    EXPECT_EQ(fs::exists(DriveC("helps/OVANI.HLP")), c.filesRemain);
    EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  }
}

}  // namespace
