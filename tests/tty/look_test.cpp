// How the terminal display copes with the terminal it is given and with what a person must see:
// terminals it cannot use (the headless display takes over), terminals without colour or dim,
// a locale without the half block, a status line of two rows, no busy mark over a message
// box that waits for its answer, and a window hidden by its timer while a box of its own is open.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/sequence.h"
#include "tests/support/trace.h"
#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {


class TtyLookTest : public TtyTest {};

// A terminal type without a description, or one that cannot move its cursor, leaves the
// program on the headless display: one note on stderr, the transcript after it, and the usual
// end (the idle dialog gets a close request) with exit code 0. The terminal is never taken.
TEST_F(TtyLookTest, UnusableTerminalFallsBackToTheHeadlessDisplay) {
  struct Case {
    const char* term;
    const char* reason;
  };
  const Case cases[] = {
      {"TERM=unknown", "the terminal type 'unknown' is not known"},
      {"TERM=xterm-no-such-kind", "the terminal type 'xterm-no-such-kind' is not known"},
      {"TERM=dumb", "the terminal type 'dumb' cannot move its cursor"},
      {"TERM", "TERM is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtyScreen& screen = Start({c.term});
    ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
    EXPECT_TRUE(EndedWith(screen, 0));
    const std::string& out = screen.Output();
    const std::string note = std::string(c.reason) + "; using the headless display";
    EXPECT_NE(out.find("arvos: " + note + "\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("headless display"), out.rfind("headless display")) << "one note only\n" << out;
    EXPECT_NE(out.find("Ovani - Installation"), std::string::npos) << "no transcript\n" << out;
    EXPECT_EQ(out.find("Error opening terminal"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "the terminal was taken\n" << out;
  }
}

// Terminals without colour and dim, and a colour terminal under NO_COLOR (set and not empty),
// which the person asked to be drawn as one: the disabled Uninstall button has round marks
// while the enabled ones keep theirs, and the logo is dithered in half blocks of the terminal's
// own colours, varying along its rows and its columns rather than in stripes.
TEST_F(TtyLookTest, MonochromeTerminalsMarkDisabledControlsAndDitherTheLogo) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "60000"}));
  for (const char* term : {"TERM=vt100", "TERM=xterm-mono", "NO_COLOR=1"}) {
    SCOPED_TRACE(term);
    PtyScreen& screen = Start({term, "ARVOS_TIMESCALE=1"});
    // The whole logo drawn: it varies along its last row too.
    ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); }))
        << screen.Dump();
    const std::set<std::string> halves = {" ", "\u2580", "\u2584", "\u2588"};
    std::set<std::string> glyphs, rowTexts, colTexts;
    std::vector<std::string> columns(kLogoCols);
    bool coloured = false, others = false;
    for (int r = 0; r < kLogoRows; ++r) {
      std::string row;
      for (int c = 0; c < kLogoCols; ++c) {
        PtyScreen::Look look = screen.At(kLogoArea.row + r, kLogoArea.col + c);
        glyphs.insert(look.text);
        others = others || !halves.contains(look.text);
        coloured = coloured || look.fg != -1 || look.bg != -1;
        row += look.text;
        columns[static_cast<std::size_t>(c)] += look.text;
      }
      rowTexts.insert(row);
    }
    colTexts.insert(columns.begin(), columns.end());
    EXPECT_FALSE(others) << screen.Dump();
    EXPECT_FALSE(coloured) << screen.Dump();
    EXPECT_EQ(glyphs.size(), 4u) << screen.Dump();
    EXPECT_GE(rowTexts.size(), static_cast<std::size_t>(kLogoRows - 2)) << screen.Dump();
    EXPECT_GE(colTexts.size(), static_cast<std::size_t>(kLogoCols / 2)) << screen.Dump();

    screen.Press(VTERM_KEY_ENTER);
    ASSERT_TRUE(screen.WaitUntil([&] {
      return screen.Contains("< Cancel >") && screen.TextAt(kUninstallButton, "(Uninstall)") == "(Uninstall)" &&
             screen.TextAt(kInstallButton, "[ Install ]") == "[ Install ]" &&
             screen.TextAt(kAboutButton, "<About...>") == "<About...>";
    })) << screen.Dump();
    EXPECT_EQ(screen.TextAt(kUninstallButton, "(Uninstall)"), "(Uninstall)") << screen.Dump();
    EXPECT_EQ(screen.TextAt(kInstallButton, "[ Install ]"), "[ Install ]") << screen.Dump();
    EXPECT_EQ(screen.TextAt(kAboutButton, "<About...>"), "<About...>") << screen.Dump();
  }
}

// NO_COLOR set but empty asks for nothing: the logo keeps its colours.
TEST_F(TtyLookTest, EmptyNoColorKeepsTheColours) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "60000"}));
  PtyScreen& screen = Start({"NO_COLOR=", "ARVOS_TIMESCALE=1"});
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); })) << screen.Dump();
  std::set<int> colours;
  for (int c = 0; c < kLogoCols; ++c) colours.insert(screen.At(kLogoArea.row + kLogoRows / 2, kLogoArea.col + c).bg);
  EXPECT_GE(colours.size(), 2u) << screen.Dump();
}

// In a locale that has no half block the logo is drawn in blanks of its colours, every cell
// plain ASCII, and the frames keep their lines.
TEST_F(TtyLookTest, LogoInACLocaleUsesOnlyCharactersTheLocaleHas) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "60000"}));
  PtyScreen& screen = Start({"LC_ALL=C", "LANG=C", "ARVOS_TIMESCALE=1"});
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); }))
      << screen.Dump();
  std::set<int> colours;
  std::size_t notAscii = 0;
  for (int r = 0; r < kLogoRows; ++r) {
    for (int c = 0; c < kLogoCols; ++c) {
      PtyScreen::Look look = screen.At(kLogoArea.row + r, kLogoArea.col + c);
      if (look.text.size() != 1 || static_cast<unsigned char>(look.text[0]) >= 0x80) ++notAscii;
      colours.insert(look.bg);
    }
  }
  EXPECT_EQ(notAscii, 0u) << screen.Dump();
  EXPECT_GE(colours.size(), 4u) << screen.Dump();
  EXPECT_EQ(screen.Output().find("~V~@"), std::string::npos);
  EXPECT_EQ(screen.TextAt(kProductInfo, "┌"), "┌") << screen.Dump();
}

// The status line is 15 units high: two rows, so a long text shows its second line. Every
// copy fails here, so the installation stops on its first step with the copy's text standing.
// Where the text breaks depends on how long the source folder's path is.
TEST_F(TtyLookTest, StatusLineShowsTwoRows) {
  ASSERT_TRUE(StartInstaller({"ARVOS_FAULTS=FileCopy=112"})) << screen_->Dump();
  PtyScreen& screen = *screen_;
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("About to install Ovani.")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.TextAt(kVersionLine, "Copying") == "Copying"; }))
      << screen.Dump();
  EXPECT_TRUE(screen.WaitUntil([&] {
    const std::string second = screen.Text(kVersionLine.row + 1, kVersionLine.col, 186 / 4);
    return second.find_first_not_of(' ') != std::string::npos;
  })) << screen.Dump();
}

// A box that waits for the person's answer is no work under way: though its busy owner asks
// for the wait pointer over it, it shows no busy mark, after the box has been drawn and asked
// again (its focus moved). The dialog at work shows the mark once the answer lets it work.
TEST_F(TtyLookTest, ABoxWaitingForAnAnswerShowsNoBusyMark) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "0"}));
  // The pauses at a third of their length: the work lasts long enough to be seen.
  ASSERT_TRUE(StartInstaller({"ARVOS_TIMESCALE=0.3"})) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_FALSE(screen.Contains(" busy "));
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("About to install Ovani.") && screen.WaitFor("<   No   >")) << screen.Dump();
  std::optional<Position> no = screen.Find("<   No   >");
  ASSERT_TRUE(no.has_value()) << screen.Dump();
  screen.Press(VTERM_KEY_TAB);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.At(no->row, no->col).reverse; })) << screen.Dump();
  EXPECT_FALSE(screen.Contains(" busy ")) << screen.Dump();
  screen.Type("y");
  ASSERT_TRUE(screen.WaitGone("About to install Ovani.")) << screen.Dump();
  ASSERT_TRUE(screen.WaitFor(" busy ")) << screen.Dump();
  EXPECT_EQ(screen.Find(" busy ")->row, kInstaller.row) << "on the dialog's title row\n" << screen.Dump();
  ASSERT_TRUE(screen.WaitFor("Calendar successfully installed.", std::chrono::seconds(30))) << screen.Dump();
  ASSERT_TRUE(screen.WaitUntil([&] { return !screen.Contains(" busy "); })) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("[Reinstall]")) << screen.Dump();
}

// The product information window closes by its timer while its licence notice is open: the
// notice stays until answered, and then the installer follows. Nothing answers the notice but
// the test, which waits until the trace shows the window dismissed, so the timer falls into
// the notice every time; the window's modal run ends only after the notice's box returned.
TEST_F(TtyLookTest, WindowClosedByItsTimerWhileItsBoxStays) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "4000"}));
  const std::string trace = root_ + "/timer.trace";
  PtyScreen& screen = Start({"ARVOS_TIMESCALE=1", "ARVOS_TRACE=" + trace});
  // The window whole, its logo drawn, before the key that moves its focus.
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); }))
      << screen.Dump();
  screen.Send("\t");
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.At(kLicenceButton.row, kLicenceButton.col).reverse; }))
      << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("Ovani - License")) << screen.Dump();
  const testing_support::Step dismissed{"DialogDismiss", {"*", "1"}, "1"};
  auto mainRows = [&] { return testing_support::RowsOf(testing_support::ReadTrace(trace), "main"); };
  ASSERT_TRUE(screen.WaitUntil([&] { return testing_support::FindStep(mainRows(), dismissed).has_value(); },
                               std::chrono::seconds(20)))
      << screen.Dump();
  EXPECT_TRUE(screen.Contains("Ovani - License")) << screen.Dump();
  EXPECT_FALSE(screen.Contains("Product Information")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  EXPECT_TRUE(screen.WaitFor("<About...>")) << screen.Dump();
  EXPECT_TRUE(testing_support::StepsInOrder(mainRows(), {{"TimerStart", {"*", "0x7fff", "4000"}, "1"},
                                                         dismissed,
                                                         {"MessageBox", {"*", "*", "*", "20"}, "ENTER"},
                                                         {"DialogProcess", {"*"}, "1"},
                                                         {"DialogLoad", {"0x1", "0x0", "0", "6000"}}}));
}

}  // namespace
}  // namespace tty_test
