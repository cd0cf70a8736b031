// The installer dialog, end to end through the real program: its texts when it opens, the
// status line cleared by every command, Cancel / Escape / the close request, the lock while the
// install worker runs and the unlock when it ends (with the wait pointer in between), the end of
// an unattended installation, a declined confirmation, and the Uninstall command's delete prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/common/state.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

// The main thread's rows of the dialog's own operations. The profile and shell queries that
// the button state makes (the installed-state detection) are left out.
TraceRows DialogRows(const Outcome& o) {
  static const std::set<std::string> kOperations = {
      "ControlEnable",   "ControlSetText",     "ControlQueryText", "ControlQueryCheck", "ControlWindow",
      "MenuSetItemAttr", "PointerQuerySystem", "PointerSet",       "WindowSetFocus",    "WindowPlace",
      "WindowQueryText", "WindowSetText",      "WindowDestroy",    "DialogLoad",        "DialogDismiss",
      "DialogProcess",   "MessagePost",        "MessageSend",      "MessageBox",        "ThreadStart",
      "ModuleReplace",   "FileDelete",         "ProfileQueryInt"};
  TraceRows rows = RowsOf(o.trace, "main");
  std::erase_if(rows, [](const TraceRow& r) { return !kOperations.contains(r.op); });
  return rows;
}

// The rows after the dialog was centred: what its modal run did.
TraceRows RunRows(const Outcome& o) {
  TraceRows rows = Without(DialogRows(o), {"PointerQuerySystem", {"2"}});
  auto centred = FindStep(rows, {"WindowPlace", {"*", "*", "*", "0xb"}, "1"});
  if (!centred) return {};
  return Part(rows, *centred + 1);
}

// The lock rows of MSG_INSTALL_RUNNING, then the unlock rows of MSG_INSTALL_ENDED.
const Steps kLock = {
    {"ControlEnable", {"1", "0"}, "1"},
    {"ControlEnable", {"1001", "0"}, "1"},
    {"ControlEnable", {"2", "0"}, "1"},
    {"ControlWindow", {"*", "0x8002"}},
    {"MenuSetItemAttr", {"*", "0x8004", "1", "0x4000", "0x4000"}, "1"},
};
Steps Unlock(const std::string& installed, const std::string& firstButton) {
  return {
      {"PointerQuerySystem", {"1"}, "1"},
      {"PointerSet", {"1"}, "1"},
      {"ControlEnable", {"1", "1"}, "1"},
      {"ControlEnable", {"1001", installed}, "1"},
      {"ControlSetText", {"1", firstButton}, "1"},
      {"ControlEnable", {"2", "1"}, "1"},
      {"ControlWindow", {"*", "0x8002"}},
      {"MenuSetItemAttr", {"*", "0x8004", "1", "0x4000", "0x0"}, "1"},
  };
}
const Steps kFocusOnCancel = {
    {"ControlWindow", {"*", "0x2"}},
    {"WindowSetFocus", {"*"}, "1"},
};

// The focus went to the window that ControlWindow answered just before.
::testing::AssertionResult FocusFollowsLookup(const TraceRows& rows, std::size_t lookup) {
  if (lookup + 1 >= rows.size() || rows[lookup + 1].args.empty())
    return ::testing::AssertionFailure() << "no focus change after the lookup";
  if (rows[lookup + 1].args[0] != rows[lookup].result)
    return ::testing::AssertionFailure() << "focus given to " << rows[lookup + 1].args[0] << ", not to "
                                         << rows[lookup].result;
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------

class InstallerDialogOpening : public SetupProgram {};

TEST_F(InstallerDialogOpening, FillsTitleVersionFieldsAndLabelsThenFocusesTheModuleField) {
  Outcome o = RunSetup({});
  EXPECT_EQ(o.status, 0);
  TraceRows main = DialogRows(o);
  auto closed = FindStep(main, {"WindowDestroy", {"..."}});  // the product information window
  ASSERT_TRUE(closed);
  TraceRows creation = Part(main, *closed + 1);
  const std::string version = std::string("Version 3.0m (") + kBuildDate + ", " + kBuildTime + ")";
  // The first five rows in exactly this order, the button state after them, all before the load returns.
  EXPECT_TRUE(SameSteps(Part(creation, 0, 9), {
                                                 {"WindowQueryText", {"*", "512"}, "17"},
                                                 {"WindowSetText", {"*", "Ovani - Installation"}, "1"},
                                                 {"ControlSetText", {"1007", version}, "1"},
                                                 {"ControlSetText", {"1002", "C:\\ARVOS\\DLL"}, "1"},
                                                 {"ControlSetText", {"1003", "C:\\ARVOS\\HELP"}, "1"},
                                                 {"ControlSetText", {"1004", "OVANI.HLP"}, "1"},
                                                 {"ControlSetText", {"1005", "OVANI.DLL"}, "1"},
                                                 {"ControlWindow", {"*", "0x3ea"}},
                                                 {"WindowSetFocus", {"*"}, "1"},
                                             }));
  EXPECT_TRUE(FocusFollowsLookup(creation, 7));
  EXPECT_TRUE(StepsInOrder(creation, {{"WindowSetFocus", {"*"}, "1"},
                                     {"ControlEnable", {"1001", "0"}, "1"},
                                     {"ControlSetText", {"1", "~Install"}, "1"},
                                     {"DialogLoad", {"0x1", "0x0", "0", "6000"}}}));
  EXPECT_TRUE(LinesInOrder(o.transcript, {kDialogShown, DialogDismissed(2)}));
}

// ---------------------------------------------------------------------------------------------

class InstallerDialogCommands : public SetupProgram {};

struct CommandCase {
  const char* name;
  const char* answers;
  bool installed;  // the product leaves a trace in the profile, so Uninstall is enabled
  Steps first;     // the first rows of the modal run
};

TEST_F(InstallerDialogCommands, EveryCommandClearsTheStatusLineFirstAndOnlyCancelAndCloseDismiss) {
  const Step cleared = {"ControlSetText", {"1007", ""}, "1"};
  const CommandCase cases[] = {
      {"Install", "press:1;no", false, {cleared, {"MessagePost", {"*", "0x1001", "0", "0"}, "1"}}},
      {"About",
       "press:1008;press:1",
       false,
       {cleared, {"ProfileQueryInt", {"ZL_ControlPanel", "LogoDisplayTime", "2000"}}}},
      {"Uninstall", "press:1001;no", true, {cleared, {"ControlQueryText", {"1002", "260"}}}},
      {"Cancel",
       "press:2",
       false,
       {cleared, {"DialogDismiss", {"*", "2"}, "1"}, {"DialogProcess", {"*"}, "2"}}},
      {"Escape, which is Cancel",
       "key:escape",
       false,
       {cleared, {"DialogDismiss", {"*", "2"}, "1"}, {"DialogProcess", {"*"}, "2"}}},
      // Not a command: nothing is cleared.
      {"close request",
       "close",
       false,
       {{"DialogDismiss", {"*", "2"}, "1"}, {"DialogProcess", {"*"}, "2"}}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.installed) SetProfile("Ovani:Defaults", "Test", "1");
    Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", c.answers}});
    if (c.installed) Arvos({"profile", "delete", "Ovani:Defaults"});
    EXPECT_EQ(o.status, 0);
    TraceRows run = RunRows(o);
    EXPECT_TRUE(SameSteps(Part(run, 0, c.first.size()), c.first));
    ASSERT_FALSE(o.transcript.empty());
    EXPECT_EQ(o.transcript.back(), DialogDismissed(2));
    EXPECT_EQ(CountSteps(run, {"DialogDismiss", {"*", "2"}, "1"}), 1u) << "dismissed once, at the end";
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
  TraceRows main = DialogRows(o);
  EXPECT_TRUE(StepsInOrder(main, {
                                    {"MessagePost", {"*", "0x1001", "0", "0"}, "1"},
                                    {"WindowPlace", {"*", "0", "0", "0xe"}, "1"},
                                    {"ControlSetText", {"1007", ""}, "1"},
                                    {"ControlQueryText", {"1002", "260"}},
                                    {"ControlQueryText", {"1003", "260"}},
                                    {"ControlQueryCheck", {"1006"}},
                                    {"MessageBox", {Caption(), "..."}},
                                    kLock[0],
                                    {"MessageSend", {"*", "0x1002", "0", "0"}, "0"},
                                    {"ThreadStart", {"40000"}},
                                    {"PointerQuerySystem", {"2"}, "2"},
                                    {"PointerQuerySystem", {"1"}, "1"},
                                }));
  auto locked = FindStep(main, kLock[0]);
  ASSERT_TRUE(locked);
  TraceRows lock = Part(main, *locked, *locked + kLock.size());
  ASSERT_TRUE(SameSteps(lock, kLock));
  EXPECT_EQ(lock[4].args[0], lock[3].result) << "the system menu of the dialog";

  // The wait pointer only while busy: from the start of the request to its end.
  auto requested = FindStep(main, {"WindowPlace", {"*", "0", "0", "0xe"}, "1"});
  auto ended = FindStep(main, {"PointerQuerySystem", {"1"}, "1"});
  ASSERT_TRUE(requested && ended);
  EXPECT_FALSE(FindStep(Part(main, 0, *requested), {"PointerQuerySystem", {"2"}, "2"}));
  EXPECT_FALSE(FindStep(main, {"PointerQuerySystem", {"2"}, "2"}, *ended));

  Steps unlocking = Unlock("1", "~Reinstall");
  Append(&unlocking, kFocusOnCancel);
  TraceRows afterEnd = Part(main, *ended, *ended + unlocking.size());
  ASSERT_TRUE(SameSteps(afterEnd, unlocking));
  EXPECT_EQ(afterEnd[7].args[0], afterEnd[6].result) << "the system menu of the dialog";
  EXPECT_TRUE(FocusFollowsLookup(afterEnd, 8));
  EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  ASSERT_FALSE(o.transcript.empty());
  EXPECT_EQ(o.transcript.back(), DialogDismissed(2));
}

struct UnattendedEndCase {
  const char* name;
  const char* faults;
  Steps end;  // from the end of the worker to the end of the modal run
  std::vector<std::string> lastLines;
};

TEST_F(InstallerDialogInstall, UnattendedSuccessClosesWithOneFailureStaysOpenOnCancel) {
  Steps success = Unlock("1", "~Reinstall");
  success.push_back({"DialogDismiss", {"*", "1"}, "1"});
  success.push_back({"DialogProcess", {"*"}, "1"});
  Steps failure = Unlock("*", "*");
  Append(&failure, kFocusOnCancel);
  failure.push_back({"DialogDismiss", {"*", "2"}, "1"});  // the display's close request
  failure.push_back({"DialogProcess", {"*"}, "2"});
  const UnattendedEndCase cases[] = {
      {"success", "", success, {"text 6000.1 \"~Reinstall\"", DialogDismissed(1)}},
      {"failure", "FileCopy:OVANI.HLP=112", failure, {"default: close request", DialogDismissed(2)}},
  };
  for (const UnattendedEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunSetup({"/USELIBPATH"}, {{"ARVOS_FAULTS", c.faults}});
    EXPECT_EQ(o.status, 0);
    TraceRows main = Without(DialogRows(o), {"PointerQuerySystem", {"2"}});
    auto ended = FindStep(main, {"PointerQuerySystem", {"1"}, "1"});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(SameSteps(Part(main, *ended), c.end));
    ASSERT_GE(o.transcript.size(), c.lastLines.size());
    EXPECT_TRUE(SameLines(Part(o.transcript, o.transcript.size() - c.lastLines.size()), c.lastLines));
    EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  }
}

TEST_F(InstallerDialogInstall, DeclinedConfirmationLocksNothingAndLeavesTheStatusEmpty) {
  Outcome o = RunSetup({}, {{"ARVOS_ANSWERS", "press:1;no"}});
  EXPECT_EQ(o.status, 0);
  TraceRows main = DialogRows(o);
  for (const Step& never : {kLock[0], kLock[2], kLock[4], Step{"ThreadStart", {"..."}},
                            Step{"MessageSend", {"*", "0x1002", "..."}}}) {
    EXPECT_FALSE(FindStep(main, never)) << Shown(never);
  }
  auto declined =
      FindStep(main, {"MessageBox", {Caption(), "*", "YESNO|QUESTION|DEFAULT1|MOVABLE|APPLMODAL", "0"}, "NO"});
  ASSERT_TRUE(declined);
  Steps expected = {{"MessagePost", {"*", "0x1003", "0", "0"}, "1"}};
  Append(&expected, Unlock("0", "~Install"));
  Append(&expected, kFocusOnCancel);
  expected.push_back({"DialogDismiss", {"*", "2"}, "1"});
  expected.push_back({"DialogProcess", {"*"}, "2"});
  EXPECT_TRUE(SameSteps(Part(main, *declined + 1), expected));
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
  Steps after;          // rows from Uninstall's own question on, in order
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
  const Step question = {"MessageBox", {Caption(), "*", "YESNO|WARNING|DEFAULT2|MOVABLE", "0"}};
  const Step buttonsRecomputed = {"ControlSetText", {"1", "*"}, "1"};
  const UninstallCase cases[] = {
      {"uninstall declined",
       "no",
       {question,
        {"ControlSetText", {"1007", ""}, "1"},
        {"ControlEnable", {"1001", "1"}, "1"},
        {"ControlSetText", {"1", "~Reinstall"}, "1"}},
       true,
       ""},
      {"deletion declined",
       "yes;no",
       {question,
        {"ControlSetText", {"1007", "Successfully uninstalled."}, "1"},
        {"MessageBox", {Caption(), prompt, style, "0"}, "NO"},
        {"ControlEnable", {"1001", "0"}, "1"},
        {"ControlSetText", {"1", "~Install"}, "1"}},
       true,
       "Successfully uninstalled."},
      {"deletion accepted",
       "yes;yes",
       {question,
        {"ControlSetText", {"1007", "Successfully uninstalled."}, "1"},
        {"MessageBox", {Caption(), prompt, style, "0"}, "YES"},
        {"ModuleReplace", {"C:\\MODS\\OVANI.DLL", "-", "-"}},
        {"FileDelete", {"C:\\MODS\\OVANI.DLL"}, "0"},
        {"FileDelete", {"C:\\HELPS\\OVANI.HLP"}, "0"},
        {"ControlEnable", {"1001", "0"}, "1"},
        {"ControlSetText", {"1", "~Install"}, "1"}},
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
    TraceRows main = Without(DialogRows(o), {"PointerQuerySystem", {"2"}});
    EXPECT_TRUE(StepsInOrder(main, c.after));
    auto asked = FindStep(main, question);
    ASSERT_TRUE(asked);
    TraceRows later = Part(main, *asked);
    if (c.filesRemain) {
      EXPECT_FALSE(FindStep(later, {"FileDelete", {"..."}}));
    }
    // The status line's last text, and the buttons recomputed after it.
    std::optional<std::string> lastStatus;
    for (const TraceRow& r : OfOp(later, "ControlSetText"))
      if (r.args.size() == 2 && r.args[0] == "1007") lastStatus = r.args[1];
    ASSERT_TRUE(lastStatus);
    EXPECT_EQ(*lastStatus, c.status);
    EXPECT_TRUE(FindStep(later, buttonsRecomputed));
    EXPECT_EQ(fs::exists(DriveC("mods/OVANI.DLL")), c.filesRemain);
    EXPECT_EQ(fs::exists(DriveC("helps/OVANI.HLP")), c.filesRemain);
    EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  }
}

}  // namespace
