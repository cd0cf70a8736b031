// The terminal display when the program's output goes elsewhere (`ovani-setup | tee log`): the
// dialogs still show on the controlling terminal, and nothing of the screen reaches the pipe.
#include <fstream>
#include <sstream>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyPipedTest : public TtyTest {};

TEST_F(TtyPipedTest, PipedOutputStillShowsTheDialogsOnTheTerminal) {
  std::string log = root_ + "/log";
  screen_ = std::make_unique<PtyScreen>(kRows, kCols);
  // No setting and no graphical session: the display is chosen as a person's shell would get it.
  std::vector<std::string> env = {"TERM=xterm-256color", "ARVOS_ROOT=" + root_, "ARVOS_TIMESCALE=0", "LC_ALL=C.UTF-8",
                                  "LINES", "COLUMNS", "ESCDELAY", "ARVOS_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY"};
  ASSERT_TRUE(screen_->Start("/bin/sh", {"-c", std::string("'") + OVANI_SETUP + "' | tee '" + log + "'"}, env));
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Contains("<About...>"); })) << "the dialog never showed";
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitForExit());
  std::stringstream piped;
  piped << std::ifstream(log).rdbuf();
  EXPECT_EQ(piped.str().find('\x1b'), std::string::npos) << "the screen went into the pipe";
}

}  // namespace
}  // namespace tty_test
