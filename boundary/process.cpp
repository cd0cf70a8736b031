#include "boundary/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvos/display/display.h"
#include "arvos/display/host_life.h"
#include "arvos/display/slow_calls.h"
#include "arvos/host.h"
#include "arvos/module_calls.h"
#include "arvos/posix.h"
#include "arvos/text/codepage.h"
#include "arvos/window/resources.h"
#include "boundary/boundary.h"
#include "boundary/run_report.h"

namespace {

// The Arvos path of the running program's file; argv[0] as given when it has none.
std::string OwnArvosPath(const char* argv0) {
  std::string self = arvos::OwnProgramFile();
  if (self.empty()) return argv0;
  return arvos::TheHost().Drives().ArvosPathOf(self).value_or(argv0);
}

// The program's arguments in the code page, from a Linux command line's UTF-8. An argument that
// is not UTF-8, or holds a character the code page lacks, is said on stderr and makes it false:
// passed as its bytes, it would name other characters (a folder made under a name of mojibake).
bool CodePageArguments(int argc, char** argv, std::vector<std::string>* converted) {
  for (int i = 1; i < argc; ++i) {
    std::optional<std::string> text = arvos::text::FromUtf8(argv[i]);
    if (!text) {
      std::fprintf(stderr, "ovani-setup: %s; nothing was installed\n", arvos::text::WhyNotHeld(argv[i]).c_str());
      return false;
    }
    converted->push_back(std::move(*text));
  }
  return true;
}

// The status of a command line the installer cannot be given, as the host's commands have it.
constexpr int kBadUse = 2;

// The process's end on every path: the terminal given back, the database closed with its
// journal folded in, and no destructor run while another thread may still use what it destroys.
[[noreturn]] void EndProcess(int code) {
  // Another thread's last call (the worker's end message) may have ended the program before
  // its trace line was written: it gets a moment to finish.
  boundary::WaitForCallsInFlight(200);
  arvos::display::EndHostProcess(code, boundary::WriteRunReport, boundary::ExitStatus);
}

pid_t gProgram = 0;

// `exit` called by a library or a module instead of the program's end: it runs before the
// destructors of everything made before the program's entry. A module's call is said as such:
// whatever it left half done is its doing, not the person's.
void EndOnExit(int code, void*) {
  // A child that module code forked ends as its own process: the program's end is the parent's.
  if (::getpid() != gProgram) return;
  if (const arvos::ModuleCall* call = arvos::CurrentModuleCall()) {
    arvos::SayModuleEnded(code);
    boundary::NoteModuleEnd(call->className, call->hook, false);
  }
  EndProcess(code);
}

// How long a crashed program may take to write its report before the signal's end comes anyway.
constexpr unsigned kCrashReportSeconds = 3;

// A crash in a module's code: the report says so, on the way out. The process is broken, so
// an alarm ends it should the report's writing wait on something the crash left locked.
void OnModuleCrash(const arvos::ModuleCall& call, const char*) {
  ::alarm(kCrashReportSeconds);
  boundary::NoteModuleEnd(call.className, call.hook, true);
  boundary::WriteRunReport();
  // What handles the signal next (a checker's report) takes its own time.
  ::alarm(0);
}

}  // namespace

// The host's own options, as a compatibility layer answers its own: alone on the command line,
// --help, -h or --version is answered here, before anything of a host root is made or read,
// and never reaches the installer as a target folder. Every other command line is the
// installer's, unchanged.
constexpr const char* kUsage =
    "Usage: ovani-setup [MODULE-FOLDER | /USELIBPATH [HELP-FOLDER]]\n"
    "Installs, reinstalls or removes Ovani on an Arvos host root.\n"
    "Without arguments it shows its dialog; with any argument it installs at once, unattended, into\n"
    "MODULE-FOLDER (or the folders along LIBPATH with /USELIBPATH) and HELP-FOLDER, Arvos paths.\n"
    "\n"
    "The host's settings (environment): ARVOS_ROOT, ARVOS_DISPLAY (gui, tty or headless),\n"
    "ARVOS_ANSWERS, ARVOS_RECORD, ARVOS_REPORT, ARVOS_EXIT_STATUS, ARVOS_TIMESCALE, ARVOS_TRACE,\n"
    "ARVOS_FAULTS, ARVOS_VERSION, ARVOS_SCREEN, ARVOS_SCALE, ARVOS_TODAY, ARVOS_HOOK_LIMIT.\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "The manual: man ovani-setup\n";

// True when the command line was the host's own option, answered on stdout.
bool AnsweredHostOption(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  if (option == "--help" || option == "-h") std::fputs(kUsage, stdout);
  else if (option == "--version") std::printf("ovani-setup %s\n", OVANI_PACKAGE_VERSION);
  else return false;
  return true;
}

int RunProgram(int (*entry)(int argumentCount, char** arguments), const arvos::window::ResourceTable* resources,
               int argc, char** argv) {
  if (AnsweredHostOption(argc, argv)) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // Refused before anything of a host root is made or read.
  std::vector<std::string> texts;
  if (!CodePageArguments(argc, argv, &texts)) {
    std::fflush(nullptr);
    std::_Exit(kBadUse);
  }
  arvos::display::StartHost();
  boundary::TraceHostNotes();
  // Another user's host root is never used: the program ends before anything of it is read.
  if (!arvos::TheHost().Refusal().empty()) {
    std::fflush(nullptr);
    std::_Exit(1);
  }
  boundary::StartRunReport();
  gProgram = ::getpid();
  ::on_exit(EndOnExit, nullptr);
  arvos::display::WatchModuleCallsOnScreen(OnModuleCrash);
  arvos::window::SetProgramResources(resources);
  std::string self = OwnArvosPath(argc > 0 ? argv[0] : "");
  std::vector<char*> arguments{self.data()};
  for (std::string& text : texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  EndProcess(entry(argc > 0 ? argc : 1, arguments.data()));
}
