// The installer started from folders with unusual names ("%0" and "%%", bytes above 127, a path
// beyond 259 characters), and a corrupt OVANI.DLL beside it (cut short, random bytes, text) or
// a hostile one (its start-up code crashes, ends the process or loops).
// Each run ends with the installer's own message; a corrupt module never takes the process
// down, not at the load check and not when the shell later meets it, and the previous
// installation's profile entries and desktop objects stay as they were until the uninstall.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "arvos/install_lock.h"
#include "tests/support/setup_program.h"
#include "tests/support/stray_processes.h"

namespace {

using namespace testing_support;

constexpr const char* kErrorStyle = "ENTER|ERROR|DEFAULT1|MOVABLE";

class E2eBadInputSource : public SetupProgram {
 protected:
  // Runs a program on the host root `host`, a folder of its own in this test's root.
  Outcome RunOn(const std::string& host, const std::string& program, const std::vector<std::string>& arguments,
                const std::string& answers = "") {
    fs::create_directories(host);
    Outcome o = Run(program, arguments, {{"ARVOS_ROOT", host}, {"ARVOS_ANSWERS", answers}});
    EXPECT_EQ(o.status, 0) << program;
    return o;
  }

  // The profile, the desktop's objects and the classes of a host root, read through the host.
  std::string HostState(const std::string& host) {
    SetSetting("ARVOS_ROOT", host);
    arvos::Host& h = arvos::TheHost();
    std::string text;
    for (const std::string& app : h.UserProfile().Applications())
      for (const std::string& key : h.UserProfile().KeyNames(app))
        text += app + " | " + key + " = " + h.UserProfile().ReadValue(app, key).value_or("(absent)") + "\n";
    for (const arvos::ShellObject& o : h.Desktop().Objects())
      text += std::to_string(o.handle) + " " + o.className + " " + o.title + " in " + std::to_string(o.location) +
              " [" + arvos::FormatSetup(o.setup) + "]\n";
    for (const arvos::ShellClass& c : h.Desktop().Classes()) text += c.name + " from " + c.module + "\n";
    return text;
  }

  // The texts of a thread's message boxes, and the worker's last status text.
  static std::vector<std::string> BoxTexts(const Outcome& o, const std::string& thread) {
    std::vector<std::string> texts;
    for (const TraceRow& row : OfOp(RowsOf(o.trace, thread), "MessageBox")) {
      EXPECT_EQ(row.args.at(0), Caption());
      EXPECT_EQ(row.args.at(2), kErrorStyle);
      texts.push_back(row.args.at(1));
    }
    return texts;
  }

  static std::string LastStatus(const Outcome& o) {
    std::string last = "(none)";
    for (const TraceRow& row : OfOp(RowsOf(o.trace, "worker"), "ControlSetText"))
      if (row.args.at(0) == "1007") last = row.args.at(1);
    return last;
  }
};

// ---- The installer's own folder ------------------------------------------------------------

struct FolderCase {
  const char* name;
  std::string folder;  // below the test's root
};

const FolderCase kUnusualFolders[] = {
    {"placeholders and a lone percent sign", "setup %0%1%%%9%"},
    {"letters beyond ASCII", "café été ÿ"},
};

// Unattended from such a folder: the copy status names the sources exactly as the folder is
// called (ASCII letters upper-cased), and the installation succeeds.
TEST_F(E2eBadInputSource, UnusualInstallerFolderInstalls) {
  testing_support::Watchdog watchdog(100);
  int n = 0;
  for (const FolderCase& c : kUnusualFolders) {
    SCOPED_TRACE(c.name);
    const std::string host = root_ + "/source-case-" + std::to_string(++n);
    const std::string program = ProgramCopy(c.folder, {"OVANI.DLL", "OVANI.HLP"});
    const std::string sources = UpperAscii(ArvosPathOf(fs::canonical(program).parent_path().string())) + "\\";
    Outcome o = RunOn(host, program, {"/USELIBPATH"});
    EXPECT_TRUE(FindStep(RowsOf(o.trace, "worker"),
                         {"ControlSetText",
                          {"1007", "Copying " + sources + "OVANI.DLL and " + sources + "OVANI.HLP..."},
                          "1",
                          "worker"}));
    EXPECT_TRUE(FindStep(RowsOf(o.trace, "worker"),
                         {"FileCopy", {sources + "OVANI.HLP", "C:\\ARVOS\\HELP\\OVANI.HLP", "1"}, "0", "worker"}));
    EXPECT_TRUE(BoxTexts(o, "worker").empty());
    EXPECT_EQ(LastStatus(o), "Successfully installed.");
    EXPECT_EQ(ReadFile(host + "/drive_c/ARVOS/DLL/OVANI.DLL"), ReadFile(DistFolder() + "/OVANI.DLL"));
  }
}

// Interactive from such a folder without the product files: 261 names argument 0 whole and as
// it was passed, also when the path is too long for the source fields.
TEST_F(E2eBadInputSource, UnusualInstallerFolderWithoutTheFilesIsNamedIn261) {
  testing_support::Watchdog watchdog(100);
  const std::string deep = std::string(90, 'p') + "/" + std::string(90, 'q') + "/" + std::string(90, 'r');
  std::vector<FolderCase> cases(std::begin(kUnusualFolders), std::end(kUnusualFolders));
  cases.push_back({"a folder path beyond 259 characters", deep});
  int n = 0;
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = root_ + "/source-case-" + std::to_string(++n);
    const std::string program = ProgramCopy(c.folder, {});
    const std::string argument0 = ArvosPathOf(fs::canonical(program).string());
    if (c.folder == deep) {
      ASSERT_GT(argument0.size(), 259u);
    }
    const std::string text =
        "Unable to access OVANI.DLL and OVANI.HLP.  These files should be on the same directory as " + argument0 +
        " and have read access.\r\rPlease check and restart installation.";
    Outcome o = RunOn(host, program, {});
    EXPECT_EQ(BoxTexts(o, "main"), std::vector<std::string>{text});
    EXPECT_TRUE(FindLine(o.transcript, "box {...} error: " + Quoted(text) + " [ENTER*]"));
    EXPECT_FALSE(fs::exists(host + "/drive_c/ARVOS/DLL/OVANI.DLL"));
  }
}

// ---- A source that turns into a looping link -----------------------------------------------

struct LoopCase {
  const char* name;
  const char* looping;  // the file beside the installer that becomes a link to itself
  const char* kept;     // the other one, a real copy
};

const LoopCase kLoopingSources[] = {
    {"the help file", "OVANI.HLP", "OVANI.DLL"},
    {"the module", "OVANI.DLL", "OVANI.HLP"},
};

// A source file that became a link to itself after the start-up check (the check on the main
// thread is answered by a fault rule, as if the files were readable then): the copy fails at
// its source, and the message names that source, not the target it was to be copied to.
TEST_F(E2eBadInputSource, LoopingSourceIsNamedAsTheSource) {
  testing_support::Watchdog watchdog(100);
  int n = 0;
  for (const LoopCase& c : kLoopingSources) {
    SCOPED_TRACE(c.name);
    const std::string host = root_ + "/host-loop-" + std::to_string(++n);
    const std::string program = ProgramCopy("loop-" + std::to_string(n), {c.kept});
    fs::create_symlink(c.looping, fs::path(program).parent_path() / c.looping);
    const std::string sources = UpperAscii(ArvosPathOf(fs::canonical(program).parent_path().string())) + "\\";
    fs::create_directories(host);
    Outcome o = Run(program, {"/USELIBPATH"}, {{"ARVOS_ROOT", host}, {"ARVOS_FAULTS", "FileCanRead:main=1"}});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(BoxTexts(o, "worker"), std::vector<std::string>{"Path '" + sources + c.looping + "' is not valid."});
    EXPECT_EQ(LastStatus(o), "Installation did not succeed.");
  }
}

// ---- A corrupt module ----------------------------------------------------------------------

std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned seed = 20240;
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

struct CorruptCase {
  const char* name;
  std::string (*damage)(const std::string& module);
};

const CorruptCase kCorruptModules[] = {
    // The loader maps segments that lie beyond the end of such a file, and its first touch of
    // one would kill the process.
    {"cut inside its code and data: the first 8 KiB", [](const std::string& m) { return m.substr(0, 8192); }},
    {"random bytes", [](const std::string&) { return RandomBytes(64 << 10); }},
    {"text", [](const std::string&) { return std::string("OVANI.DLL\r\nThis is not a module.\r\n"); }},
};

// Over a previous installation, the corrupt module is copied (nothing is undone after a
// failure) and its load check fails with 275; the profile and the desktop keep the previous
// installation. The uninstall that follows meets the product's classes without loadable code,
// and still leaves the host as it was before the first installation.
TEST_F(E2eBadInputSource, CorruptModuleEndsWith275AndIsUninstalledAfter) {
  testing_support::Watchdog watchdog(100);
  const std::string good = ReadFile(DistFolder() + "/OVANI.DLL");
  ASSERT_GT(good.size(), 8192u * 2);
  const std::string text = "DLL 'C:\\ARVOS\\DLL\\OVANI.DLL' is corrupted.  Verify you downloaded it correctly and try again.";
  int n = 0;
  for (const CorruptCase& c : kCorruptModules) {
    SCOPED_TRACE(c.name);
    const std::string host = root_ + "/source-case-" + std::to_string(++n);
    const std::string fresh = HostState(host);
    RunOn(host, Program(), {"/USELIBPATH"});
    const std::string installed = HostState(host);
    ASSERT_NE(installed, fresh);

    const std::string program = ProgramCopy("corrupt-" + std::to_string(n), {"OVANI.HLP"});
    const std::string corrupt = c.damage(good);
    WriteFile((fs::path(program).parent_path() / "OVANI.DLL").string(), corrupt);
    Outcome o = RunOn(host, program, {"/USELIBPATH"});
    EXPECT_EQ(BoxTexts(o, "worker"), std::vector<std::string>{text});
    EXPECT_TRUE(FindLine(o.transcript, "box {...} error: " + Quoted(text) + " [ENTER*]"));
    EXPECT_EQ(LastStatus(o), "Installation did not succeed.");
    EXPECT_TRUE(ReadFile(host + "/drive_c/ARVOS/DLL/OVANI.DLL") == corrupt);
    EXPECT_EQ(HostState(host), installed);

    RunOn(host, Program(), {}, "press:1001;yes;no");
    EXPECT_EQ(HostState(host), fresh);
  }
}

// ---- A hostile module ----------------------------------------------------------------------

// A sound shared object whose start-up code crashes, ends the process or loops, copied over a
// previous installation: the load check tries it without loading it into the installer and
// fails with 275, the installer ends as after any failed installation, and the uninstall that
// follows destroys the objects of the product's classes all the same, their hooks left out
// with a note in the trace each, so the host ends as it was before the first installation.
TEST_F(E2eBadInputSource, HostileModuleEndsWith275AndIsUninstalledAfter) {
  testing_support::Watchdog watchdog(110);
  const std::string text = "DLL 'C:\\ARVOS\\DLL\\OVANI.DLL' is corrupted.  Verify you downloaded it correctly and try again.";
  int n = 0;
  for (const std::string kind : {"crash", "exit", "loop"}) {
    SCOPED_TRACE(kind);
    const std::string host = root_ + "/hostile-" + std::to_string(++n);
    const std::string fresh = HostState(host);
    RunOn(host, Program(), {"/USELIBPATH"});
    const std::string installed = HostState(host);

    const std::string program = ProgramCopy("hostile-" + kind, {"OVANI.HLP"});
    const std::string hostile = ReadFile(std::string(HOSTILE_MODULE_DIR) + "/hostile_" + kind + ".so");
    WriteFile((fs::path(program).parent_path() / "OVANI.DLL").string(), hostile);
    Outcome o = RunOn(host, program, {"/USELIBPATH"});
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(BoxTexts(o, "worker"), std::vector<std::string>{text});
    EXPECT_EQ(LastStatus(o), "Installation did not succeed.");
    EXPECT_TRUE(ReadFile(host + "/drive_c/ARVOS/DLL/OVANI.DLL") == hostile);
    EXPECT_EQ(HostState(host), installed);

    Outcome removal = RunOn(host, Program(), {}, "press:1001;yes;no");
    EXPECT_FALSE(removal.timedOut);
    EXPECT_EQ(HostState(host), fresh);
    std::size_t notes = 0;
    for (const TraceRow& row : OfOp(RowsOf(removal.trace, "main"), "Note"))
      if (row.args.at(0).find("skipped") != std::string::npos) ++notes;
    EXPECT_GT(notes, 0u);
  }
}

// A sound module whose start-up code forks a child that stays, as the product's module. Its
// trials' children end with the trials; the children the installer's own loads leave hold
// neither the installation lock nor the trial server's connection, so the server ends with the
// installer and the host's installation lock is free as soon as the installer has ended.
TEST_F(E2eBadInputSource, ForkingModuleKeepsNothingOfTheInstaller) {
  testing_support::Watchdog watchdog(110);
  const std::string host = root_ + "/forking";
  const std::string program = ProgramCopy("forking", {"OVANI.HLP"});
  const std::string probe = (fs::path(program).parent_path() / "arvos-probe").string();
  WriteFile((fs::path(program).parent_path() / "OVANI.DLL").string(), ReadFile(std::string(HOSTILE_MODULE_DIR) + "/hostile_fork.so"));
  const std::string pidFile = root_ + "/left-children";
  fs::create_directories(host);
  Outcome o = Run(program, {"/USELIBPATH"}, {{"ARVOS_ROOT", host}, {"HOSTILE_PID_FILE", pidFile}});
  EXPECT_FALSE(o.timedOut);

  const std::vector<LeftChild> children = LeftChildren(pidFile);
  ASSERT_FALSE(children.empty()) << "the module was never loaded";
  bool installerLoaded = false;
  for (const LeftChild& child : children) {
    SCOPED_TRACE(child.loader + " " + std::to_string(child.pid));
    if (child.loader == "arvos-probe") {
      EXPECT_TRUE(AwaitGone(child.pid, 10)) << "a trial's child outlived its trial";
      continue;
    }
    installerLoaded = true;
    for (const std::string& target : DescriptorTargets(child.pid)) {
      EXPECT_NE(target, host + "/install.lock");
      EXPECT_FALSE(target.starts_with("socket:")) << target;
    }
  }
  EXPECT_TRUE(installerLoaded) << "the installer never loaded the module itself";
  for (pid_t server : ProcessesOf(probe)) EXPECT_TRUE(AwaitGone(server, 10)) << "the trial server outlived its host";
  EXPECT_EQ(arvos::AcquireInstallLock(host), 0u) << "the installation lock outlived the installer";
  for (const LeftChild& child : children) ::kill(child.pid, SIGKILL);
}

}  // namespace
