// Text between the terminal and the host's code page: typed UTF-8 reaches the dialog as code
// page bytes, a character the code page lacks is refused with a flash, and drawn text comes out in the
// terminal's encoding, '?' for what the encoding lacks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyTextTest : public TtyTest {};

// Typed in a UTF-8 terminal: the letters the code page has arrive, the euro sign does not, and
// the confirmation shows the typed folder as it was typed.
TEST_F(TtyTextTest, TypedLettersBeyondAsciiReachTheDialog) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  screen.Send(std::string(12, '\x7f') + "D:\\CAFÉ€ß");
  ASSERT_TRUE(screen.WaitFor("[D:\\CAFÉß___")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("About to install Ovani.")) << screen.Dump();
  EXPECT_TRUE(screen.Contains("D:\\CAFÉß")) << screen.Dump();
}

// The terminal's flash, as the emulated terminal's description gives it: the screen in reverse.
constexpr std::string_view kFlash = "\x1b[?5h";

std::size_t Flashes(const PtyScreen& screen) {
  std::size_t count = 0;
  for (std::size_t at = screen.Output().find(kFlash); at != std::string::npos;
       at = screen.Output().find(kFlash, at + 1))
    ++count;
  return count;
}

// A key the field cannot take is refused where the person sees it: the terminal flashes, and
// the field keeps its text. So does a character past the field's limit.
TEST_F(TtyTextTest, CharactersAFieldCannotTakeAreRefusedVisibly) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_EQ(Flashes(screen), 0u);
  screen.Send(std::string(12, '\x7f') + "D:\\A");
  ASSERT_TRUE(screen.WaitFor("[D:\\A____")) << screen.Dump();
  ASSERT_EQ(Flashes(screen), 0u) << "letters the field takes are no refusal";
  screen.Send("€");
  ASSERT_TRUE(screen.WaitUntil([&] { return Flashes(screen) == 1; })) << screen.Dump();
  screen.Send("B");
  ASSERT_TRUE(screen.WaitFor("[D:\\AB___")) << screen.Dump();

  // 1023 characters fill a field: the next is refused, and the field shows its last ones still.
  screen.Send(std::string(1023 - 5, 'x'));
  ASSERT_TRUE(screen.WaitFor("xxxxxxxxxxxxxxxxxxxxxxxx")) << screen.Dump();
  std::size_t before = Flashes(screen);
  screen.Send("y");
  ASSERT_TRUE(screen.WaitUntil([&] { return Flashes(screen) == before + 1; })) << screen.Dump();
  const std::string field = screen.Text(kDllField.row, kDllField.col, kFieldCells);
  EXPECT_EQ(field.find('y'), std::string::npos) << field;
  EXPECT_NE(field.find("xxxxxxxxxx"), std::string::npos) << field;
}

// A folder named on the command line (UTF-8) that does not exist: the error box names it, in a
// UTF-8 terminal as it was given and in an ASCII one with '?' for the letter it cannot show.
TEST_F(TtyTextTest, DrawnTextInTheTerminalsEncoding) {
  struct Case {
    const char* locale;
    const char* shown;
  };
  const Case cases[] = {
      {"LC_ALL=C.UTF-8", "Path 'C:\\CAFÉ\\OVANI.DLL' is not valid."},
      {"LC_ALL=C", "Path 'C:\\CAF?\\OVANI.DLL' is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    screen_ = std::make_unique<PtyScreen>(kRows, kCols);
    ASSERT_TRUE(screen_->Start(OVANI_SETUP, {"c:\\CAFÉ"},
                               {"TERM=xterm-256color", "ARVOS_DISPLAY=tty", "ARVOS_ROOT=" + root_, "ARVOS_TIMESCALE=0",
                                c.locale, "LINES", "COLUMNS", "ESCDELAY"}));
    EXPECT_TRUE(screen_->WaitFor(c.shown)) << screen_->Dump();
    screen_.reset();
  }
}

}  // namespace
}  // namespace tty_test
