// Start-up, end to end: the real installer runs in the test's host root with the headless
// display, and its trace and transcript are read. The command line choosing interactive or
// unattended use and filling the fields; the version warning; the sources' access test; the
// window-system library that cannot be loaded; the dialog centred on screens of any size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

const std::string kPrompt = "Please enter the path where you would like to install Ovani, including the drive letter.";

// The installer's folder as start-up names it, without the closing backslash.
std::string SourceDir() { return UpperAscii(ArvosPathOf(fs::canonical(SetupProgram::DistFolder()).string())); }
std::string SourceModule() { return SourceDir() + "\\OVANI.DLL"; }
std::string SourceHelp() { return SourceDir() + "\\OVANI.HLP"; }

// The rows of start-up's steps 9 to 13: the dialog loaded, its title and prompt filled, then
// either the command line taken over or the sources tested, then the dialog centred.
Steps DialogPrepared(const Steps& middle) {
  Steps rows = {
      {"DialogLoad", {"0x1", "0x0", "0", "6000"}},
      {"WindowQueryText", {"*", "1024"}},
      {"WindowSetText", {"*", "Ovani - Installation"}, "1"},
      {"ControlQueryText", {"1012", "1024"}},
      {"ControlSetText", {"1012", kPrompt}, "1"},
  };
  rows.insert(rows.end(), middle.begin(), middle.end());
  rows.push_back({"WindowQueryRect", {"*"}, "1"});
  rows.push_back({"ScreenQuerySize", {}, "1"});
  rows.push_back({"WindowPlace", {"*", "312", "260", "0xb"}, "1"});
  return rows;
}

// The main thread's rows from the installer dialog's load to its centring.
TraceRows PreparationRows(const Outcome& o) {
  TraceRows rows = RowsOf(o.trace, "main");
  auto from = FindStep(rows, {"DialogLoad", {"*", "*", "*", "6000"}});
  auto to = FindStep(rows, {"WindowPlace", {"*", "*", "*", "0xb"}, "1"});
  if (!from || !to || *to < *from) return {};
  return Part(rows, *from, *to + 1);
}

class StartupCommandLine : public SetupProgram {};

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  Steps takenOver;      // what start-up does between the prompt and the centring
  Steps installation;   // rows of the installation that follows, in order (all threads)
  const char* ignored;  // a text that must not reach the program's operations
  int dialogResult;
};

TEST_F(StartupCommandLine, ArgumentsChooseTheUseAndFillTheFields) {
  WriteFile(DriveC("mods/keep"), "");
  WriteFile(DriveC("helps/keep"), "");
  const Step startInstall = {"MessagePost", {"*", "0x1001", "0", "0"}, "1", "main"};
  const CommandLineCase cases[] = {
      {"no argument: interactive, the sources are tested",
       {},
       {{"FileCanRead", {SourceModule()}, "1", "main"}, {"FileCanRead", {SourceHelp()}, "1", "main"}},
       {},
       nullptr,
       2},
      {"/USELIBPATH in mixed case: the check box, the default directories",
       {"/uselibPATH"},
       {{"ControlSetCheck", {"1006", "1"}, "1", "main"}, startInstall},
       {{"ControlQueryCheck", {"1006"}, "1", "main"},
        {"FileCopy", {SourceModule(), "C:\\ARVOS\\DLL\\OVANI.DLL", "1"}, "0", "worker"},
        {"FileCopy", {SourceHelp(), "C:\\ARVOS\\HELP\\OVANI.HLP", "1"}, "0", "worker"}},
       nullptr,
       1},
      {"two directories",
       {"c:\\mods", "c:\\helps"},
       {{"ControlSetText", {"1002", "c:\\mods"}, "1", "main"},
        {"ControlSetText", {"1003", "c:\\helps"}, "1", "main"},
        startInstall},
       {{"ControlQueryCheck", {"1006"}, "0", "main"},
        {"FileCopy", {SourceModule(), "C:\\MODS\\OVANI.DLL", "1"}, "0", "worker"},
        {"FileCopy", {SourceHelp(), "C:\\HELPS\\OVANI.HLP", "1"}, "0", "worker"}},
       nullptr,
       1},
      {"arguments after the second are ignored",
       {"c:\\mods", "c:\\helps", "c:\\extra", "/USELIBPATH"},
       {{"ControlSetText", {"1002", "c:\\mods"}, "1", "main"},
        {"ControlSetText", {"1003", "c:\\helps"}, "1", "main"},
        startInstall},
       {{"ControlQueryCheck", {"1006"}, "0", "main"},
        {"FileCopy", {SourceModule(), "C:\\MODS\\OVANI.DLL", "1"}, "0", "worker"},
        {"FileCopy", {SourceHelp(), "C:\\HELPS\\OVANI.HLP", "1"}, "0", "worker"}},
       "extra",
       1},
      {"/USELIBPATH as the second argument is a directory",
       {"c:\\mods", "/USELIBPATH"},
       {{"ControlSetText", {"1002", "c:\\mods"}, "1", "main"},
        {"ControlSetText", {"1003", "/USELIBPATH"}, "1", "main"},
        startInstall},
       {{"ControlQueryCheck", {"1006"}, "0", "main"},
        {"FileCopy", {SourceModule(), "C:\\MODS\\OVANI.DLL", "1"}, "0", "worker"},
        // A directory without a drive starts at the root of the current directory's drive.
        {"FileCopy", {SourceHelp(), "Z:\\USELIBPATH\\OVANI.HLP", "1", "..."}, "*", "worker"}},
       nullptr,
       2},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A first copy each time, not the replacement of an earlier case's module.
    for (const char* installed : {"ARVOS/DLL/OVANI.DLL", "mods/OVANI.DLL", "helps/OVANI.HLP"})
      fs::remove(DriveC(installed));
    Outcome o = RunSetup(c.arguments);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(SameSteps(PreparationRows(o), DialogPrepared(c.takenOver)));
    EXPECT_TRUE(StepsInOrder(Without(o.trace, {"PointerQuerySystem", {"2"}}), c.installation));
    TraceRows main = RowsOf(o.trace, "main");
    if (c.arguments.empty()) {
      EXPECT_FALSE(FindStep(main, startInstall)) << "no installation without a command";
    } else {
      EXPECT_FALSE(FindStep(main, {"FileCanRead", {"..."}, "*", "main"})) << "no access test in unattended use";
    }
    if (c.ignored) {
      for (const TraceRow& row : o.trace) ASSERT_EQ(Shown(row).find(c.ignored), std::string::npos) << Shown(row);
    }
    ASSERT_FALSE(o.transcript.empty());
    EXPECT_EQ(o.transcript.back(), DialogDismissed(c.dialogResult));
    EXPECT_TRUE(BoxesHaveTheCaption(o.trace));
  }
}

TEST_F(StartupCommandLine, UnattendedWithoutSourcesStopsAtTheCopy) {
  const std::string program = ProgramCopy("Alone", {});
  const std::string source = UpperAscii(ArvosPathOf(fs::canonical(fs::path(program).parent_path()).string()));
  Outcome o = Run(program, {"/USELIBPATH"});
  EXPECT_EQ(o.status, 0);
  TraceRows all = Without(o.trace, {"PointerQuerySystem", {"2"}});
  EXPECT_FALSE(FindStep(all, {"FileCanRead", {"..."}, "*", "main"})) << "no access test in unattended use";
  EXPECT_TRUE(
      StepsInOrder(all, {
                            {"MessagePost", {"*", "0x1001", "0", "0"}, "1", "main"},
                            {"FileCopy", {source + "\\OVANI.DLL", "C:\\ARVOS\\DLL\\OVANI.DLL", "1"}, "2", "worker"},
                            {"MessageBox",
                             {Caption(),
                              "FileCopy failed with a return code of 2.  Type HELP SYS2 at an Arvos command "
                              "prompt for a list of possible causes of the error.",
                              "..."},
                             "*",
                             "worker"},
                            {"DialogProcess", {"*"}, "2", "main"},
                        }));
  // The dialog stayed open after the failure, until the display's close request.
  EXPECT_TRUE(LinesInOrder(o.transcript, {kDialogShown, "box \"" + Caption() + "\" error: \"FileCopy failed{...}",
                                          "default: close request", DialogDismissed(2)}));
}

// ---------------------------------------------------------------------------------------------

class StartupVersion : public SetupProgram {};

struct VersionCase {
  const char* version;
  const char* answers;
  bool warned;
  bool goesOn;
};

TEST_F(StartupVersion, SystemsBeforeKiteAreWarnedAbout) {
  const VersionCase cases[] = {
      {"20.29", "no", true, false}, {"20.29", "yes", true, true}, {"20.29", "", true, false},
      {"19.99", "no", true, false}, {"19.99", "yes", true, true}, {"20.30", "", false, true},
      {"20.45", "", false, true},   {"21.0", "", false, true},
  };
  const std::string warning =
      "This system is not running Arvos Kite.  Ovani is not supported on other versions of Arvos.\r\r"
      "Do you want to continue installation?";
  const std::string box = "box " + Quoted(Caption()) + " warning: " + Quoted(warning) + " [YES] [NO*]";
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " answered '" + c.answers + "'");
    Outcome o = RunSetup({}, {{"ARVOS_VERSION", c.version}, {"ARVOS_ANSWERS", c.answers}});
    EXPECT_EQ(o.status, 0);
    TraceRows main = RowsOf(o.trace, "main");
    auto version = FindStep(main, {"SystemQueryVersion", {}, "0"});
    ASSERT_TRUE(version);
    if (!c.warned) {
      EXPECT_FALSE(FindStep(main, {"MessageBox", {"..."}}));
      ASSERT_FALSE(o.transcript.empty());
      EXPECT_EQ(o.transcript.front(), kInfoShown);
      continue;
    }
    const std::string answer = std::string(*c.answers ? "" : "default: ") + "box answered " + (c.goesOn ? "YES" : "NO");
    const Step asked = {
        "MessageBox", {Caption(), warning, "YESNO|WARNING|DEFAULT2|MOVABLE", "0"}, c.goesOn ? "YES" : "NO"};
    if (!c.goesOn) {
      // Nothing of the installer is shown: the queue and the window system are closed at once.
      EXPECT_TRUE(SameSteps(
          Part(main, *version),
          {{"SystemQueryVersion", {}, "0"}, asked, {"QueueDestroy", {"*"}, "1"}, {"WindowTerminate", {"*"}, "1"}}));
      EXPECT_TRUE(SameLines(o.transcript, {box, answer}));
      continue;
    }
    EXPECT_TRUE(StepsInOrder(main, {asked, {"ModuleLoad", {"ZLWIN"}, "0"}, {"DialogProcess", {"*"}, "2"}}));
    EXPECT_TRUE(LinesInOrder(o.transcript, {box, answer, kInfoShown, kDialogShown, DialogDismissed(2)}));
  }
}

// ---------------------------------------------------------------------------------------------

class StartupSources : public SetupProgram {};

struct SourcesCase {
  const char* name;
  std::vector<std::string> present;
  Steps tests;  // the access tests made, in order
};

// The installer's folder is named in mixed case: the tests use it upper-cased, the message names
// argument 0 as it was passed.
TEST_F(StartupSources, MissingSourceEndsStartUpWithMessage261) {
  const std::string folder = UpperAscii(ArvosPathOf(fs::canonical(root_).string() + "/MediaCopy"));
  const SourcesCase cases[] = {
      {"neither file", {}, {{"FileCanRead", {folder + "\\OVANI.DLL"}, "0"}}},
      {"the help file missing",
       {"OVANI.DLL"},
       {{"FileCanRead", {folder + "\\OVANI.DLL"}, "1"}, {"FileCanRead", {folder + "\\OVANI.HLP"}, "0"}}},
      {"the module missing", {"OVANI.HLP"}, {{"FileCanRead", {folder + "\\OVANI.DLL"}, "0"}}},
  };
  for (const SourcesCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(root_) / "MediaCopy");
    const std::string program = ProgramCopy("MediaCopy", c.present);
    const std::string argument0 = ArvosPathOf(fs::canonical(program).string());
    ASSERT_NE(argument0, UpperAscii(argument0));
    const std::string text =
        "Unable to access OVANI.DLL and OVANI.HLP.  These files should be on the same directory as " + argument0 +
        " and have read access.\r\rPlease check and restart installation.";
    Outcome o = Run(program, {});
    EXPECT_EQ(o.status, 0);
    TraceRows main = RowsOf(o.trace, "main");
    auto first = FindStep(main, {"FileCanRead", {"..."}});
    ASSERT_TRUE(first);
    Steps expected = c.tests;
    expected.push_back({"MessageBox", {Caption(), text, "ENTER|ERROR|DEFAULT1|MOVABLE", "0"}, "ENTER"});
    expected.push_back({"QueueDestroy", {"*"}, "1"});
    expected.push_back({"WindowTerminate", {"*"}, "1"});
    EXPECT_TRUE(SameSteps(Part(main, *first), expected));
    EXPECT_TRUE(SameLines(
        o.transcript, {kInfoShown, kInfoDismissed, "box " + Quoted(Caption()) + " error: " + Quoted(text) + " [ENTER*]",
                       "default: box answered ENTER"}));
  }
}

// The host re-creates a missing library stub when it prepares its root, so the load is failed
// through the boundary instead. The targets stay empty, but the sources beside the program are
// found all the same; an Install with the empty fields is refused, naming the path it would build.
TEST_F(StartupSources, UnloadableWindowLibraryLeavesTargetsEmptyButFindsTheSources) {
  Outcome o = RunSetup({}, {{"ARVOS_FAULTS", "ModuleLoad:ZLWIN=2"}, {"ARVOS_ANSWERS", "press:1"}});
  EXPECT_EQ(o.status, 0);
  TraceRows main = RowsOf(o.trace, "main");
  EXPECT_FALSE(FindStep(main, {"ModuleQueryFileName", {"..."}}));
  EXPECT_FALSE(FindStep(main, {"ModuleFree", {"..."}}));
  EXPECT_TRUE(StepsInOrder(
      main,
      {
          {"ModuleLoad", {"ZLWIN"}, "2"},
          {"ControlSetText", {"1002", ""}, "1"},
          {"ControlSetText", {"1003", ""}, "1"},
          {"FileCanRead", {"*"}, "1"},
          {"FileCanRead", {"*"}, "1"},
          {"MessageBox", {Caption(), "Path 'OVANI.DLL' is not valid.", "ENTER|ERROR|DEFAULT1|MOVABLE", "0"}, "ENTER"},
          {"DialogProcess", {"*"}, "2"},
      }));
  EXPECT_FALSE(FindStep(main, {"ThreadStart", {"..."}}));
  EXPECT_TRUE(FindLine(o.transcript, kDialogShown));
}

// ---------------------------------------------------------------------------------------------

class StartupPlacement : public SetupProgram {};

struct PlacementCase {
  const char* screen;
  const char* dialogX;
  const char* dialogY;
  const char* infoX;
  const char* infoY;
};

// The installer dialog is 400 by 248 pixels, the product information window 472 by 276.
TEST_F(StartupPlacement, WindowsAreCentredTruncatingTowardZero) {
  const PlacementCase cases[] = {
      {"1024x768", "312", "260", "276", "246"},
      {"472x276", "36", "14", "0", "0"},
      {"299x199", "-50", "-24", "-86", "-38"},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.screen);
    Outcome o = RunSetup({}, {{"ARVOS_SCREEN", c.screen}});
    EXPECT_EQ(o.status, 0);
    TraceRows main = RowsOf(o.trace, "main");
    // Moved, raised and activated; the dialog is shown by its modal run, the window by itself.
    EXPECT_TRUE(StepsInOrder(main, {{"WindowPlace", {"*", c.infoX, c.infoY, "0xf"}, "1"},
                                    {"WindowPlace", {"*", c.dialogX, c.dialogY, "0xb"}, "1"},
                                    {"DialogProcess", {"*"}, "2"}}));
  }
}

}  // namespace
