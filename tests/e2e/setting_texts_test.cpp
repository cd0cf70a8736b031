// What the host's settings and files hold reaches a person's terminal escaped: a setting or a
// line of arvos.conf with a terminal control sequence in it, named by a diagnostic on stderr or
// by the `arvos` command's output, must not retitle the terminal, clear it or ring its bell.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

// Sets the terminal's title (ended by BEL, which also rings) and clears its screen. No ";": the
// lists of actions and fault rules are split there, and each part would be reported alone.
const std::string kSequence = "\x1B]0:pwned\x07\x1B[2J";
// The same as every diagnostic shows it.
const std::string kEscaped = "\\x1B]0:pwned\\x07\\x1B[2J";

// The bytes below 0x20 other than the line break that `text` holds, as \xHH, for a failure
// message; empty when there are none.
std::string RawControls(const std::string& text) {
  std::string found;
  for (unsigned char c : text) {
    if (c >= 0x20 || c == '\n') continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, " \\x%02X", c);
    found += hex;
  }
  return found;
}

class E2eSettingTexts : public SetupProgram {};

TEST_F(E2eSettingTexts, ControlBytesOfSettingsAndFilesAreShownEscaped) {
  struct Case {
    const char* name;
    bool installer;                  // ovani-setup with no arguments, else `arvos WORDS`
    std::vector<std::string> words;  // of the `arvos` command
    std::function<Settings(const std::string& host)> settings;
    std::function<void(const std::string& host)> prepare = nullptr;
    bool onStdout = false;  // what names the text is the command's output, not a diagnostic
  };
  auto setting = [](const char* name, const std::string& value) {
    return [name, value](const std::string&) { return Settings{{name, value}}; };
  };
  // A path in the host's folder whose name holds the sequence: a folder that is not there, or a root.
  auto path = [](const char* name, const std::string& prefix, const std::string& below) {
    return [=](const std::string& host) { return Settings{{name, prefix + host + "/named" + kSequence + below}}; };
  };
  const std::string named = "/named" + kSequence;
  const std::vector<std::string> list = {"profile", "list"};
  const Case cases[] = {
      {"ARVOS_DISPLAY", false, list, setting("ARVOS_DISPLAY", "gui" + kSequence)},
      {"ARVOS_TIMESCALE", false, list, setting("ARVOS_TIMESCALE", "1" + kSequence)},
      {"ARVOS_VERSION", false, list, setting("ARVOS_VERSION", "20." + kSequence)},
      {"ARVOS_SCREEN", false, list, setting("ARVOS_SCREEN", "640x" + kSequence)},
      {"ARVOS_SCALE", false, list, setting("ARVOS_SCALE", "2" + kSequence)},
      {"ARVOS_TODAY", false, list, setting("ARVOS_TODAY", "2026-" + kSequence)},
      {"ARVOS_ANSWERS, an action not understood", true, {}, setting("ARVOS_ANSWERS", "press" + kSequence)},
      {"ARVOS_ANSWERS, a text typed", true, {}, setting("ARVOS_ANSWERS", "type:1002:" + kSequence)},
      {"ARVOS_ANSWERS, a file that is not there", true, {}, path("ARVOS_ANSWERS", "@", "/answers.txt")},
      {"ARVOS_FAULTS", true, {}, setting("ARVOS_FAULTS", "FileCopy" + kSequence)},
      {"ARVOS_TRACE in a folder that is not there", true, {}, path("ARVOS_TRACE", "", "/trace.txt")},
      {"ARVOS_REPORT in a folder that is not there", true, {}, path("ARVOS_REPORT", "", "/report.json")},
      {"ARVOS_ROOT that cannot be made", false, {"init"}, setting("ARVOS_ROOT", "/proc" + named)},
      {"ARVOS_ROOT made by arvos init", false, {"init"}, path("ARVOS_ROOT", "", ""), nullptr, true},
      {"ARVOS_ROOT holding a bad arvos.conf and a damaged database", false, list, path("ARVOS_ROOT", "", ""),
       [&](const std::string& host) {
         WriteFile(host + named + "/arvos.conf", "nonsense\n");
         WriteFile(host + named + "/profile.db", "no database");
         ::chmod((host + named).c_str(), 0700);
       }},
      {"a drive of arvos.conf", false, {"drives"}, nullptr,
       [&](const std::string& host) { WriteFile(host + "/arvos.conf", "drive D = /d" + kSequence + "\n"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    if (c.prepare) c.prepare(host_);
    Outcome run = Run(c.installer ? Program() : ARVOS_COMMAND, c.words, c.settings ? c.settings(host_) : Settings{});
    const std::string& shown = c.onStdout ? run.out : run.err;
    EXPECT_NE(shown.find(kEscaped), std::string::npos) << shown;
    EXPECT_EQ(RawControls(shown), "") << shown;
  }
}

}  // namespace
