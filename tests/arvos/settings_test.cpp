// The environment settings: valid values are taken, invalid ones are reported on stderr
// (naming the variable and the value) and the default is kept.
#include "arvos/settings.h"

#include <unistd.h>

#include <string>

#include "tests/support/temp_host.h"

namespace {

class SettingsTest : public testing_support::TempHost {
 protected:
  // Sets `name` to `value`, reads the settings again and returns what was reported.
  std::string Reload(const char* name, const char* value) {
    testing::internal::CaptureStderr();
    SetSetting(name, value);
    return testing::internal::GetCapturedStderr();
  }

  // Expects a report naming the variable and the value when `invalid`, and silence otherwise.
  static void ExpectReport(const std::string& errors, bool invalid, const char* name, const char* value) {
    if (!invalid) {
      EXPECT_EQ(errors, "");
      return;
    }
    EXPECT_NE(errors.find(name), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::string("'") + value + "'"), std::string::npos) << errors;
  }
};

TEST_F(SettingsTest, Timescale) {
  struct Case {
    const char* value;
    bool invalid;
    double timescale;
  };
  const Case cases[] = {
      {"0", false, 0.0}, {"0.01", false, 0.01}, {"2.5", false, 2.5},
      {"abc", true, 1.0}, {"-1", true, 1.0}, {"1.5x", true, 1.0}, {"inf", true, 1.0}, {"nan", true, 1.0},
      {"1000", false, 1000.0}, {"1000.5", true, 1.0}, {"1e308", true, 1.0}, {"1e4", true, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string errors = Reload("ARVOS_TIMESCALE", c.value);
    ExpectReport(errors, c.invalid, "ARVOS_TIMESCALE", c.value);
    EXPECT_EQ(arvos::HostSettings().timescale, c.timescale);
  }
}

TEST_F(SettingsTest, Screen) {
  struct Case {
    const char* value;
    bool invalid;
    unsigned width, height;
  };
  const Case cases[] = {
      {"800x600", false, 800, 600}, {"1x1", false, 1, 1}, {"1920x1080", false, 1920, 1080},
      {"big", true, 1024, 768}, {"800X600", true, 1024, 768}, {"800x", true, 1024, 768},
      {"x600", true, 1024, 768}, {"0x600", true, 1024, 768}, {"800x0", true, 1024, 768},
      {"800x600x2", true, 1024, 768}, {"-800x600", true, 1024, 768}, {" 800x600", true, 1024, 768},
      {"99999999999x600", true, 1024, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string errors = Reload("ARVOS_SCREEN", c.value);
    ExpectReport(errors, c.invalid, "ARVOS_SCREEN", c.value);
    EXPECT_EQ(arvos::HostSettings().screenWidth, c.width);
    EXPECT_EQ(arvos::HostSettings().screenHeight, c.height);
  }
}

TEST_F(SettingsTest, Scale) {
  struct Case {
    const char* value;
    bool invalid;
    unsigned scale;  // 0: the monitor chooses
  };
  const Case cases[] = {
      {"1", false, 1}, {"2", false, 2}, {"8", false, 8}, {"0", true, 0}, {"9", true, 0},
      {"1.5", true, 0}, {"2x", true, 0}, {"-2", true, 0}, {"auto", true, 0}, {"99999999999", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string errors = Reload("ARVOS_SCALE", c.value);
    ExpectReport(errors, c.invalid, "ARVOS_SCALE", c.value);
    EXPECT_EQ(arvos::HostSettings().scale, c.scale);
  }
  ::unsetenv("ARVOS_SCALE");
  arvos::ReloadSettings();
}

TEST_F(SettingsTest, Display) {
  // Without a valid setting and outside a graphical session, the display follows whether a
  // terminal can be opened: stdin and stdout, or the controlling terminal.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const arvos::DisplayKind byTerminal =
      arvos::TerminalAvailable() ? arvos::DisplayKind::kTty : arvos::DisplayKind::kHeadless;
  struct Case {
    const char* value;
    bool invalid;
    arvos::DisplayKind display;
  };
  const Case cases[] = {
      {"tty", false, arvos::DisplayKind::kTty},
      {"headless", false, arvos::DisplayKind::kHeadless},
      {"gui", false, arvos::DisplayKind::kGui},
      {"", false, byTerminal},
      {"window", true, byTerminal},
      {"TTY", true, byTerminal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string errors = Reload("ARVOS_DISPLAY", c.value);
    ExpectReport(errors, c.invalid, "ARVOS_DISPLAY", c.value);
    EXPECT_EQ(arvos::HostSettings().display, c.display);
  }
}

TEST_F(SettingsTest, GraphicalSessionChoosesTheWindow) {
  // Either session variable is enough; the connection itself is tried when the display starts.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    SCOPED_TRACE(variable);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv(variable, ":99", 1);
    EXPECT_EQ(Reload("ARVOS_DISPLAY", ""), "");
    EXPECT_EQ(arvos::HostSettings().display, arvos::DisplayKind::kGui);
    EXPECT_EQ(Reload("ARVOS_DISPLAY", "headless"), "");
    EXPECT_EQ(arvos::HostSettings().display, arvos::DisplayKind::kHeadless);
  }
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
