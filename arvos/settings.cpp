#include "arvos/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "arvos/language.h"
#include "arvos/report.h"
#include "arvos/root.h"

namespace arvos {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The user's home: HOME, else the password database's entry for the effective user; never the
// current folder, which may well be someone else's. Empty when neither names an absolute folder.
std::string Home() {
  if (auto home = Env("HOME"); home.starts_with('/')) return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  std::string home = found->pw_dir;
  return home.starts_with('/') ? home : std::string();
}

// XDG_DATA_HOME/arvos, else HOME/.local/share/arvos. None, with the reason in `rootRefusal`,
// when there is no home, or when the home is another user's (HomeRefusal): a root is never
// guessed, nor made where its folders would be in someone else's way.
void ChooseDefaultRoot(Settings& s) {
  // A relative XDG_DATA_HOME is invalid by the base-directory convention and ignored.
  const std::string xdg = Env("XDG_DATA_HOME");
  const bool fromXdg = xdg.starts_with('/');
  const std::string home = fromXdg ? xdg : Home();
  if (home.empty()) {
    s.rootRefusal = "there is no host root: HOME is not set and the password database has no home folder for you; "
                    "set ARVOS_ROOT";
    return;
  }
  std::string root = home + (fromXdg ? "/arvos" : "/.local/share/arvos");
  s.rootRefusal = HomeRefusal(home, root);
  if (s.rootRefusal.empty()) s.root = std::move(root);
}

constexpr double kMaxTimescale = 1000;

bool ParseUnsigned(std::string_view text, unsigned* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Without a setting, a graphical session is tried first; whether its connection really opens is
// only known when the display starts, which falls back from there.
void ReadDisplay(Settings& s) {
  std::string value = Env("ARVOS_DISPLAY");
  bool graphical = !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
  s.display = graphical ? DisplayKind::kGui : TerminalAvailable() ? DisplayKind::kTty : DisplayKind::kHeadless;
  if (value == "gui") s.display = DisplayKind::kGui;
  else if (value == "tty") s.display = DisplayKind::kTty;
  else if (value == "headless") s.display = DisplayKind::kHeadless;
  else if (!value.empty())
    ReportError("ARVOS_DISPLAY must be 'gui', 'tty' or 'headless', not '" + PrintableBytes(value) + "'");
}

void ReadTimescale(Settings& s) {
  std::string value = Env("ARVOS_TIMESCALE");
  if (value.empty()) return;
  char* end = nullptr;
  double factor = std::strtod(value.c_str(), &end);
  // Beyond a thousandfold, waits overflow their clocks and a program looks hung, never slow.
  if (*end != '\0' || !std::isfinite(factor) || factor < 0 || factor > kMaxTimescale) {
    ReportError("ARVOS_TIMESCALE must be a number from 0 to 1000, not '" + PrintableBytes(value) + "'; using 1");
    return;
  }
  s.timescale = factor;
}

void ReadVersion(Settings& s) {
  std::string value = Env("ARVOS_VERSION");
  if (value.empty()) return;
  unsigned major = 0, minor = 0;
  if (!ParseVersion(value, &major, &minor)) {
    ReportError("ARVOS_VERSION must be MAJOR.MINOR, not '" + PrintableBytes(value) + "'; using the configured version");
    return;
  }
  s.version = value;
}

void ReadScreen(Settings& s) {
  std::string value = Env("ARVOS_SCREEN");
  if (value.empty()) return;
  auto x = value.find('x');
  unsigned w = 0, h = 0;
  if (x == std::string::npos || !ParseUnsigned(std::string_view(value).substr(0, x), &w) ||
      !ParseUnsigned(std::string_view(value).substr(x + 1), &h) || w == 0 || h == 0) {
    ReportError("ARVOS_SCREEN must be WIDTHxHEIGHT in pixels, not '" + PrintableBytes(value) + "'; using 1024x768");
    return;
  }
  s.screenWidth = w;
  s.screenHeight = h;
}

// A factor beyond 8 makes a window no monitor holds.
void ReadScale(Settings& s) {
  std::string value = Env("ARVOS_SCALE");
  if (value.empty()) return;
  unsigned factor = 0;
  if (!ParseUnsigned(value, &factor) || factor < 1 || factor > 8) {
    ReportError("ARVOS_SCALE must be a whole number from 1 to 8, not '" + PrintableBytes(value) +
                "'; choosing by the monitor");
    return;
  }
  s.scale = factor;
}

// A real date of the Gregorian calendar from 1900 on: a window that shows the month must be
// able to lay it out.
void ReadToday(Settings& s) {
  std::string value = Env("ARVOS_TODAY");
  if (value.empty()) return;
  unsigned y = 0, m = 0, d = 0;
  bool shaped = value.size() == 10 && value[4] == '-' && value[7] == '-' &&
                ParseUnsigned(std::string_view(value).substr(0, 4), &y) &&
                ParseUnsigned(std::string_view(value).substr(5, 2), &m) &&
                ParseUnsigned(std::string_view(value).substr(8, 2), &d);
  std::chrono::year_month_day date{std::chrono::year(static_cast<int>(y)), std::chrono::month(m), std::chrono::day(d)};
  if (!shaped || y < 1900 || !date.ok()) {
    ReportError("ARVOS_TODAY must be a date YYYY-MM-DD, not '" + PrintableBytes(value) +
                "'; using the system clock's date");
    return;
  }
  s.today = y * 10000 + m * 100 + d;
}

void ReadExitStatus(Settings& s) {
  std::string value = Env("ARVOS_EXIT_STATUS");
  if (value.empty()) return;
  if (value == "outcome") s.exitStatusOutcome = true;
  else ReportError("ARVOS_EXIT_STATUS must be 'outcome', not '" + PrintableBytes(value, 80) + "'; using the program's own status");
}

// Real seconds, whatever the time scale: a hook that hangs hangs at any scale.
void ReadHookLimit(Settings& s) {
  std::string value = Env("ARVOS_HOOK_LIMIT");
  if (value.empty()) return;
  unsigned seconds = 0;
  if (!ParseUnsigned(value, &seconds) || seconds < 1 || seconds > 3600) {
    ReportError("ARVOS_HOOK_LIMIT must be a whole number of seconds from 1 to 3600, not '" + PrintableBytes(value, 80) +
                "'; using 5");
    return;
  }
  s.hookLimit = std::chrono::seconds(seconds);
}

// A language the programs have no texts in is theirs to pass over; a value that names no
// language at all is a slip, and the next place that names one is used.
void ReadLanguage(Settings& s) {
  std::string value = Env("ARVOS_LANGUAGE");
  if (!value.empty()) {
    if (auto code = LanguageCode(value)) s.language = *code;
    else
      ReportError("ARVOS_LANGUAGE must be a language such as 'de' or 'fr', not '" + PrintableBytes(value, 80) +
                  "'; using the configured language");
  }
  // The locale's own order: the first of these that is set decides, as it does for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string locale = Env(name);
    if (locale.empty()) continue;
    s.localeLanguage = LanguageCode(locale).value_or("");
    break;
  }
}

Settings ReadSettings(unsigned generation) {
  Settings s;
  s.generation = generation;
  s.root = Env("ARVOS_ROOT");
  if (s.root.empty()) ChooseDefaultRoot(s);
  ReadDisplay(s);
  s.answers = Env("ARVOS_ANSWERS");
  ReadTimescale(s);
  s.tracePath = Env("ARVOS_TRACE");
  s.recordPath = Env("ARVOS_RECORD");
  s.reportPath = Env("ARVOS_REPORT");
  ReadExitStatus(s);
  // The common convention of terminal programs: any text but the empty one.
  s.noColour = !Env("NO_COLOR").empty();
  s.faults = Env("ARVOS_FAULTS");
  ReadVersion(s);
  ReadScreen(s);
  ReadScale(s);
  ReadToday(s);
  ReadHookLimit(s);
  ReadLanguage(s);
  return s;
}

std::mutex gMutex;
std::unique_ptr<Settings> gSettings;
unsigned gGeneration = 0;

}  // namespace

bool TerminalAvailable() {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return true;
  int fd = OpenControllingTerminal();
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int OpenControllingTerminal() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && ::tcgetpgrp(fd) != ::getpgrp()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ParseVersion(const std::string& text, unsigned* major, unsigned* minor) {
  auto dot = text.find('.');
  if (dot == std::string::npos) return false;
  std::string_view view(text);
  // Parsed aside first: a half-valid "21.x" must not leave 21 in a version that stays in use.
  unsigned parsedMajor = 0, parsedMinor = 0;
  if (!ParseUnsigned(view.substr(0, dot), &parsedMajor) || !ParseUnsigned(view.substr(dot + 1), &parsedMinor))
    return false;
  *major = parsedMajor;
  *minor = parsedMinor;
  return true;
}

const Settings& HostSettings() {
  std::lock_guard lock(gMutex);
  if (!gSettings) gSettings = std::make_unique<Settings>(ReadSettings(++gGeneration));
  return *gSettings;
}

void ReloadSettings() {
  std::lock_guard lock(gMutex);
  // Refilled in place: references handed out earlier stay valid.
  if (!gSettings) gSettings = std::make_unique<Settings>();
  *gSettings = ReadSettings(++gGeneration);
}

}  // namespace arvos
