// Every environment setting of the host, read in this one place.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace arvos {

enum class DisplayKind { kTty, kHeadless, kGui };

struct Settings {
  // ARVOS_ROOT, else $XDG_DATA_HOME/arvos (when absolute), else HOME/.local/share/arvos with the
  // home from the password database when HOME is unset or relative; empty when there is no home
  // or the home belongs to another user, `rootRefusal` then saying why and what to do
  std::string root;
  std::string rootRefusal;
  // ARVOS_DISPLAY; unset: gui in a graphical session, else tty when a terminal can be opened
  DisplayKind display = DisplayKind::kHeadless;
  std::string answers;                 // ARVOS_ANSWERS, as given (actions or @FILE)
  double timescale = 1.0;              // ARVOS_TIMESCALE: factor on every timed wait and timer
  std::string tracePath;               // ARVOS_TRACE: file the boundary appends to; empty: no trace
  std::string faults;                  // ARVOS_FAULTS: rules for the boundary
  std::string recordPath;              // ARVOS_RECORD: file a person's actions are written to as answers
  std::string reportPath;              // ARVOS_REPORT: file the program's outcome is written to as JSON
  bool exitStatusOutcome = false;      // ARVOS_EXIT_STATUS=outcome: the process's status follows the outcome
  bool noColour = false;               // NO_COLOR set and not empty: the terminal draws without colour
  std::optional<std::string> version;  // ARVOS_VERSION, MAJOR.MINOR; overrides arvos.conf
  unsigned screenWidth = 1024;         // ARVOS_SCREEN, pixels: the headless display's and the window's
  unsigned screenHeight = 768;
  unsigned scale = 0;                  // ARVOS_SCALE, 1 to 8: the window's whole factor; 0: the monitor's choice
  unsigned today = 0;                  // ARVOS_TODAY, YYYY-MM-DD, as YYYYMMDD; 0: the system clock's date
  // ARVOS_HOOK_LIMIT, whole seconds: how long a call into a module's code runs before it is said
  std::chrono::milliseconds hookLimit{5000};
  std::string language;                // ARVOS_LANGUAGE, as a language code ("de"); empty: not set
  std::string localeLanguage;          // of LC_ALL, LC_MESSAGES or LANG, the first set; empty: none
  unsigned generation = 0;             // changes with every reload, so caches can tell
};

// The settings of this process, read from the environment on first use.
const Settings& HostSettings();

// Reads the environment again (tests change it between cases).
void ReloadSettings();

// Whether the terminal display has a terminal: stdin and stdout, or else the process's
// controlling terminal (output piped to a file or another program).
bool TerminalAvailable();
// The process's controlling terminal, opened for reading and writing, when the process is in its
// foreground: a program started in the background (`ovani-setup >log &`) would be stopped by
// the terminal the moment it drew. -1 otherwise.
int OpenControllingTerminal();

// Parses "MAJOR.MINOR" into two numbers; false for anything else, leaving both unchanged.
bool ParseVersion(const std::string& text, unsigned* major, unsigned* minor);

}  // namespace arvos
