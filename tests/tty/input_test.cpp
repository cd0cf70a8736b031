// Keys and mouse clicks through the terminal display, sent as a terminal sends them: the focus
// order and how the focus shows, entry-field editing, the default button, Escape, the check box,
// clicks on the cells where controls are drawn, the system menu, and the terminal given back
// when the program ends, normally or by a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyInputTest : public TtyTest {};

// The bytes a terminal sends. Cursor keys come in two forms: ESC O x while the program has
// asked for application cursor keys (ncurses does) and ESC [ x otherwise; a terminal that
// ignores the request sends the second, and a dialog must not take its letter for a mnemonic
// (ESC [ C ends in C, the Cancel button's).
constexpr const char* kTab = "\t";
constexpr const char* kBackTab = "\x1b[Z";
constexpr const char* kRightApp = "\x1bOC";
constexpr const char* kLeftApp = "\x1bOD";
constexpr const char* kRightPlain = "\x1b[C";
constexpr const char* kLeftPlain = "\x1b[D";
constexpr const char* kUpPlain = "\x1b[A";
constexpr const char* kDownPlain = "\x1b[B";
constexpr const char* kF10 = "\x1b[21~";

TEST_F(TtyInputTest, FocusMovesByTabBackTabAndCursorKeysOfEitherForm) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  struct Step {
    const char* name;
    const char* bytes;
    const char* focus;  // the one control that shows the focus afterwards
  };
  // Tab stops: the two fields, the check box and Install (the other buttons have none, and
  // Uninstall is disabled while nothing is installed). Cursor keys move within the buttons'
  // group, past the disabled button and the version line, round to the start.
  const Step steps[] = {
      {"Tab to the help field", kTab, "HLP field"},
      {"Tab to the check box", kTab, "check box"},
      {"Tab to the default button", kTab, "Install"},
      {"Tab round to the first field", kTab, "DLL field"},
      {"Shift+Tab back to the default button", kBackTab, "Install"},
      {"Shift+Tab to the check box", kBackTab, "check box"},
      {"Tab to the default button again", kTab, "Install"},
      {"Right, application form, past disabled Uninstall", kRightApp, "Cancel"},
      {"Right, plain form", kRightPlain, "About"},
      {"Down, plain form, round the group", kDownPlain, "Install"},
      {"Left, plain form, round the group", kLeftPlain, "About"},
      {"Up, plain form", kUpPlain, "Cancel"},
      {"Left, application form", kLeftApp, "Install"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    screen.Send(step.bytes);
    ASSERT_TRUE(screen.WaitUntil([&] { return FocusShown(screen) == step.focus; }))
        << "focus shown on: " << FocusShown(screen) << "\n" << screen.Dump();
  }
  EXPECT_FALSE(screen.Exited());
}

TEST_F(TtyInputTest, EntryFieldEditsAtTheCursorAndScrollsToKeepItInView) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  const int first = kDllField.col + 1;  // the field's first cell inside its bracket
  struct Step {
    const char* name;
    std::string bytes;
    std::string field;  // the whole field as drawn
    int cursor;         // cells after the first inner one
  };
  const Step steps[] = {
      {"Home", "\x1bOH", "[C:\\ARVOS\\DLL_____________]", 0},
      {"typed at the start", "D", "[DC:\\ARVOS\\DLL____________]", 1},
      {"Delete after the cursor", "\x1b[3~", "[D:\\ARVOS\\DLL_____________]", 1},
      {"End", "\x1bOF", "[D:\\ARVOS\\DLL_____________]", 12},
      {"Backspace", "\x7f\x7f\x7f", "[D:\\ARVOS\\________________]", 9},
      {"Left, typed before the last character", "\x1bODX", "[D:\\ARVOSX\\_______________]", 9},
      // 25 cells inside the brackets: a text that reaches the last one scrolls so that the
      // cursor keeps to the last cell.
      {"typed past the field's width", "\x1bOFCALENDAR\\PROGRAMS", "[ARVOSX\\CALENDAR\\PROGRAMS_]", 24},
      {"Home shows the start again", "\x1bOH", "[D:\\ARVOSX\\CALENDAR\\PROGRA]", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    screen.Send(step.bytes);
    ASSERT_TRUE(screen.WaitUntil([&] {
      return screen.TextAt(kDllField, step.field) == step.field &&
             screen.Cursor() == Position{kDllField.row, first + step.cursor};
    })) << "field: " << screen.TextAt(kDllField, step.field) << ", cursor column " << screen.Cursor().col - first
        << "\n"
        << screen.Dump();
  }
}

// Tab into a field selects its text, shown in reverse video, and typing or erasing replaces
// the whole selection; Home, End, Delete and Ctrl+U edit as usual, and a click puts the caret
// before the character clicked.
TEST_F(TtyInputTest, EntryFieldSelectsOnTabAndPutsTheCaretWhereClicked) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  struct Step {
    const char* name;
    std::function<bool()> act;
    Position field;
    std::string text;  // the field's text, drawn between brackets and padded with '_'
    int cursor;        // cells after the field's first inner one
    int selected;      // cells in reverse video inside the brackets
  };
  auto send = [&screen](const char* bytes) {
    return [&screen, bytes] {
      screen.Send(bytes);
      return true;
    };
  };
  const Step steps[] = {
      {"Tab into the help field", send(kTab), kHelpField, "C:\\ARVOS\\HELP", 13, 13},
      {"typing replaces the selection", send("D:\\H"), kHelpField, "D:\\H", 4, 0},
      {"Shift+Tab back into the first field", send(kBackTab), kDllField, "C:\\ARVOS\\DLL", 12, 12},
      {"Backspace erases the selection", send("\x7f"), kDllField, "", 0, 0},
      {"typed into the empty field", send("E:\\CAL"), kDllField, "E:\\CAL", 6, 0},
      {"Home, then Delete", send("\x1bOH\x1b[3~"), kDllField, ":\\CAL", 0, 0},
      {"End", send("\x1bOF"), kDllField, ":\\CAL", 5, 0},
      {"Ctrl+U empties the field", send("\x15"), kDllField, "", 0, 0},
      {"typed again", send("ABCDEF"), kDllField, "ABCDEF", 6, 0},
      {"a click on C", [&] { return screen.Click(kDllField.row, kDllField.col + 1 + 2); }, kDllField,
       "ABCDEF", 2, 0},
      {"typed where clicked", send("X"), kDllField, "ABXCDEF", 3, 0},
      {"a click past the text", [&] { return screen.Click(kDllField.row, kDllField.col + 20); }, kDllField,
       "ABXCDEF", 7, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.act()) << "no mouse reports asked for";
    const std::string drawn = "[" + step.text + std::string(static_cast<std::size_t>(kFieldCells - 2) - step.text.size(), '_') + "]";
    auto selected = [&] {
      int n = 0;
      for (int c = 1; c < kFieldCells - 1; ++c) n += screen.At(step.field.row, step.field.col + c).reverse ? 1 : 0;
      return n;
    };
    ASSERT_TRUE(screen.WaitUntil([&] {
      return screen.TextAt(step.field, drawn) == drawn &&
             screen.Cursor() == Position{step.field.row, step.field.col + 1 + step.cursor} && selected() == step.selected;
    })) << "field: " << screen.TextAt(step.field, drawn) << ", cursor column "
        << screen.Cursor().col - step.field.col - 1 << ", selected " << selected() << "\n"
        << screen.Dump();
  }
}

TEST_F(TtyInputTest, EnterPressesTheDefaultButtonWithTheTypedDirectory) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  screen.Send(std::string(12, '\x7f') + "D:\\CAL");
  ASSERT_TRUE(screen.WaitFor("[D:\\CAL___")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("About to install Ovani.")) << screen.Dump();
  // The box's lines break where the length of the build folder (in the source paths) puts
  // them, so the typed folder is looked for on the box's lines below its first, not as a
  // phrase; the field above shows it padded with '_'.
  auto shown = [&] {
    const int first = screen.Find("About to install Ovani.")->row;
    for (int row = first + 1; row < screen.Rows(); ++row) {
      const std::string line = screen.Row(row);
      for (auto at = line.find("D:\\CAL"); at != std::string::npos; at = line.find("D:\\CAL", at + 1))
        if (line.compare(at + 6, 1, "_") != 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(screen.WaitUntil(shown)) << screen.Dump();
}

TEST_F(TtyInputTest, EscapeCancelsAndTheTerminalIsGivenBack) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(screen.AltScreen());
  ASSERT_TRUE(screen.MouseReporting());
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
  EXPECT_TRUE(EndedWith(screen, 0));
  EXPECT_TRUE(TerminalRestored(screen)) << screen.Dump();
}

TEST_F(TtyInputTest, CheckBoxTogglesBySpaceClickAndMnemonic) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  struct Step {
    const char* name;
    std::function<bool()> act;
    const char* mark;
  };
  const Step steps[] = {
      {"Tab twice, then Space on the focused box", [&] { screen.Send("\t\t "); return true; }, "[x]"},
      {"Space again", [&] { screen.Send(" "); return true; }, "[ ]"},
      {"a click on the mark", [&] { return screen.Click(kCheckBox.row, kCheckBox.col + 1); }, "[x]"},
      {"a click on the label", [&] { return screen.Click(kCheckBox.row, kCheckBox.col + 20); }, "[ ]"},
      {"Alt and its mnemonic L", [&] { screen.Alt('l'); return true; }, "[x]"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.act()) << "no mouse reports asked for";
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.TextAt(kCheckBox, step.mark) == step.mark; })) << screen.Dump();
  }
}

// Buttons are drawn on the row their top edge falls in, halfway down it for the installer's;
// a click on any of their cells presses them.
TEST_F(TtyInputTest, ClicksPressWhatIsDrawnInTheCell) {
  struct Click {
    const char* name;
    Position at;
    const char* appears;  // empty: the program ends
    bool quick = false;   // the release read with the press
  };
  const Click clicks[] = {
      {"About, first cell", kAboutButton, "Ovani - Product Information"},
      {"About, last cell", {kAboutButton.row, kAboutButton.col + kAboutCells - 1}, "Ovani - Product Information"},
      {"About, press and release read together", kAboutButton, "Ovani - Product Information", true},
      {"Install, first cell", kInstallButton, "About to install Ovani."},
      {"Install, last cell", {kInstallButton.row, kInstallButton.col + kInstallCells - 1}, "About to install Ovani."},
      {"Cancel", {kCancelButton.row, kCancelButton.col + 4}, ""},
  };
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.name);
    ASSERT_TRUE(StartInstaller()) << screen_->Dump();
    PtyScreen& screen = *screen_;
    if (*click.appears) {
      ASSERT_FALSE(screen.Contains(click.appears)) << screen.Dump();
    }
    ASSERT_TRUE(click.quick ? screen.QuickClick(click.at.row, click.at.col) : screen.Click(click.at.row, click.at.col))
        << "no mouse reports asked for";
    if (*click.appears) {
      EXPECT_TRUE(screen.WaitFor(click.appears)) << screen.Dump();
    } else {
      ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
      EXPECT_TRUE(EndedWith(screen, 0));
      EXPECT_TRUE(TerminalRestored(screen)) << screen.Dump();
    }
  }
}

// Mouse events that press nothing: the right and middle buttons and the wheel on a button,
// the left button on a picture. A key sent after them is handled after them, so once Tab has
// moved the focus they have been handled. And the display goes on drawing with no further
// input: the start-up logo closes by its timer and the installer shows.
TEST_F(TtyInputTest, ClicksThatPressNothingLeaveTheDisplayDrawing) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "4000"}));
  PtyScreen& screen = Start({"ARVOS_TIMESCALE=1"});
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); })) << screen.Dump();
  const Position ok{kOkButton.row, kOkButton.col + 4}, picture{kLogoArea.row + 3, kLogoArea.col + 10};
  struct Click {
    const char* name;
    int button;
  };
  const Click clicks[] = {{"right button", 2}, {"middle button", 1}, {"wheel", 64}};
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.name);
    ASSERT_TRUE(screen.Click(ok.row, ok.col, click.button)) << "no mouse reports asked for";
  }
  screen.Send(kTab);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.At(kLicenceButton.row, kLicenceButton.col).reverse; }))
      << screen.Dump();
  EXPECT_TRUE(screen.Contains("Ovani - Product Information")) << "OK pressed\n" << screen.Dump();

  ASSERT_TRUE(screen.Click(picture.row, picture.col));
  EXPECT_TRUE(screen.WaitFor("<About...>")) << screen.Dump();
}

TEST_F(TtyInputTest, ClickOnAFieldFocusesItAndOkClosesTheProductInformation) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  ASSERT_TRUE(screen.Click(kHelpField.row, kHelpField.col + 3));
  // The caret goes where the click lands: before the third character.
  ASSERT_TRUE(screen.WaitUntil([&] {
    return FocusShown(screen) == "HLP field" && screen.Cursor() == Position{kHelpField.row, kHelpField.col + 3};
  })) << screen.Dump();

  ASSERT_TRUE(screen.Click(kAboutButton.row, kAboutButton.col));
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); })) << screen.Dump();
  ASSERT_TRUE(screen.Click(kOkButton.row, kOkButton.col + 5));
  ASSERT_TRUE(screen.WaitGone("Ovani - Product Information")) << screen.Dump();
  // The pressed button keeps the focus.
  EXPECT_TRUE(screen.WaitUntil([&] { return FocusShown(screen) == "About"; })) << screen.Dump();
  EXPECT_FALSE(screen.Exited());
}

// The system menu opens as a framed box below its mark with its one item, Close, whose
// mnemonic is underlined.
TEST_F(TtyInputTest, CloseFromTheSystemMenuEndsTheProgram) {
  const Position mark{kInstaller.row, kInstaller.col + 2}, item = kMenuItem;
  struct Way {
    const char* name;
    std::function<bool(PtyScreen&)> open, choose;
  };
  auto f10 = [](PtyScreen& s) { s.Send(kF10); return true; };
  const Way ways[] = {
      {"F10, then Enter", f10, [](PtyScreen& s) { s.Press(VTERM_KEY_ENTER); return true; }},
      {"F10, then its mnemonic", f10, [](PtyScreen& s) { s.Type("c"); return true; }},
      {"a click on the mark, then on the item", [&](PtyScreen& s) { return s.Click(mark.row, mark.col); },
       [&](PtyScreen& s) { return s.Click(item.row, item.col + 3); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(StartInstaller()) << screen_->Dump();
    PtyScreen& screen = *screen_;
    ASSERT_FALSE(screen.Contains(" Close "));
    ASSERT_TRUE(way.open(screen));
    ASSERT_TRUE(screen.WaitUntil([&] {
      return screen.TextAt(item, " Close ") == " Close " && screen.TextAt(kMenuBox, "┌───────┐") == "┌───────┐" &&
             screen.TextAt({kMenuBox.row + 2, kMenuBox.col}, "└───────┘") == "└───────┘" &&
             screen.At(item.row, item.col + 1).underline && screen.At(item.row, item.col + 1).reverse;
    })) << screen.Dump();
    EXPECT_EQ(screen.TextAt(kMenuBox, "┌───────┐"), "┌───────┐") << screen.Dump();
    EXPECT_EQ(screen.TextAt({kMenuBox.row + 1, kMenuBox.col}, "│ Close │"), "│ Close │") << screen.Dump();
    EXPECT_EQ(screen.TextAt({kMenuBox.row + 2, kMenuBox.col}, "└───────┘"), "└───────┘") << screen.Dump();
    EXPECT_TRUE(screen.At(item.row, item.col + 1).underline) << "C of Close";
    EXPECT_TRUE(screen.At(item.row, item.col + 1).reverse) << "the item is chosen";
    ASSERT_TRUE(way.choose(screen));
    ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
    EXPECT_TRUE(EndedWith(screen, 0));
    EXPECT_TRUE(TerminalRestored(screen)) << screen.Dump();
  }
}

TEST_F(TtyInputTest, AnyOtherKeyClosesTheSystemMenuAndGoesNoFurther) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  const Position item = kMenuItem;
  screen.Send(kF10);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.TextAt(item, " Close ") == " Close "; })) << screen.Dump();
  // Escape would cancel the dialog, were it passed on.
  screen.Press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(screen.WaitGone(" Close ")) << screen.Dump();
  screen.Send(kTab);
  ASSERT_TRUE(screen.WaitUntil([&] { return FocusShown(screen) == "HLP field"; })) << screen.Dump();
  EXPECT_FALSE(screen.Exited());
}

// While the installation runs the dialog is busy and Close is disabled: choosing it does
// nothing. The pauses of an installation last seconds at time scale 1.
TEST_F(TtyInputTest, BusyWhileInstallingAndCloseIgnoredUntilTheEnd) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "0"}));
  ASSERT_TRUE(StartInstaller({"ARVOS_TIMESCALE=1"})) << screen_->Dump();
  PtyScreen& screen = *screen_;
  const Position item = kMenuItem;
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("About to install Ovani.")) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor(" busy ")) << screen.Dump();

  screen.Send(kF10);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.TextAt(item, " Close ") == " Close "; })) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitFor("Calendar successfully installed.", std::chrono::seconds(30))) << screen.Dump();
  EXPECT_FALSE(screen.Exited());
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] {
    return !screen.Contains("Calendar successfully installed.") && screen.Contains("[Reinstall]") &&
           !screen.Contains(" busy ");
  })) << screen.Dump();

  screen.Send(kF10);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.TextAt(item, " Close ") == " Close "; })) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
  EXPECT_TRUE(EndedWith(screen, 0));
}

// A fatal signal ends the program, which gives the terminal back first.
TEST_F(TtyInputTest, FatalSignalGivesTheTerminalBack) {
  struct Ending {
    const char* name;
    int signal;
    std::function<void(PtyScreen&)> send;
  };
  const Ending endings[] = {
      {"Ctrl+C at the terminal", SIGINT, [](PtyScreen& s) { s.Send("\x03"); }},
      {"SIGTERM", SIGTERM, [](PtyScreen& s) { ::kill(s.Pid(), SIGTERM); }},
      {"SIGHUP", SIGHUP, [](PtyScreen& s) { ::kill(s.Pid(), SIGHUP); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    ASSERT_TRUE(StartInstaller()) << screen_->Dump();
    PtyScreen& screen = *screen_;
    ending.send(screen);
    ASSERT_TRUE(screen.WaitForExit()) << screen.Dump();
    EXPECT_TRUE(EndedWith(screen, 0, ending.signal));
    EXPECT_TRUE(TerminalRestored(screen)) << screen.Dump();
  }
}

// A bigger terminal: the display redraws at once, the centred dialog still centred (10 more rows
// and 20 more columns put it 5 rows lower and 10 columns to the right), and clicks land where
// it now is.
TEST_F(TtyInputTest, ResizedTerminalIsRedrawnAndClicksFollowTheDialog) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  screen.Resize(kRows + 10, kCols + 20);
  const Position title{kInstaller.row + 5, kInstaller.col + 10 + 5}, about{kAboutButton.row + 5, kAboutButton.col + 10};
  const std::string titleText = " Ovani - Installation ";
  const Position cursor{kDllField.row + 5, kDllField.col + 10 + 1 + 12};
  // The whole dialog redrawn at its new place: its title there, alone, its button and the caret.
  ASSERT_TRUE(screen.WaitUntil([&] {
    return screen.TextAt(title, titleText) == titleText && screen.Find("Ovani - Installation")->row == title.row &&
           screen.TextAt(about, "<About...>") == "<About...>" && screen.Cursor() == cursor;
  })) << screen.Dump();
  EXPECT_EQ(screen.Find("Ovani - Installation")->row, title.row) << "left over at the old place\n" << screen.Dump();
  EXPECT_EQ(screen.TextAt(about, "<About...>"), "<About...>") << screen.Dump();
  EXPECT_EQ(screen.Cursor(), cursor) << screen.Dump();
  ASSERT_TRUE(screen.Click(about.row, about.col));
  EXPECT_TRUE(screen.WaitFor("Ovani - Product Information")) << screen.Dump();
}

// A terminal smaller than the dialog (its box is 52 x 18 cells) shows the dialog from its top
// left, cut cleanly at the terminal's edges, and a notice of the size needed on its last row;
// grown back, it shows the dialog where it was.
TEST_F(TtyInputTest, SmallTerminalShowsTheDialogsTopLeftAndTheSizeNeeded) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  const std::string notice = "Terminal too small: 52x18 needed";
  screen.Resize(12, 40);
  ASSERT_TRUE(screen.WaitFor(notice)) << screen.Dump();
  EXPECT_EQ(screen.Find(notice)->row, 11) << screen.Dump();
  EXPECT_EQ(screen.TextAt({0, 0}, "┌[-]─ Ovani - Installation"), "┌[-]─ Ovani - Installation") << screen.Dump();
  const Position prompt{kPrompt.row - kInstaller.row, kPrompt.col - kInstaller.col};
  EXPECT_EQ(screen.TextAt(prompt, "Please enter"), "Please enter") << screen.Dump();
  // The field is cut at the terminal's edge, nothing wrapped onto the next row.
  const Position field{kDllField.row - kInstaller.row, kDllField.col - kInstaller.col};
  EXPECT_EQ(screen.TextAt(field, "[C:\\ARVOS\\DLL"), "[C:\\ARVOS\\DLL") << screen.Dump();
  EXPECT_EQ(screen.Text(field.row + 1, 0, 2), "│ ") << screen.Dump();

  // The confirmation box is wider and taller than the terminal: it covers the dialog whole,
  // none of the dialog's text left inside it.
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] {
    return screen.Contains("About to install Ovani.") && !screen.Contains("Please enter") &&
           !screen.Contains("[C:\\ARVOS");
  })) << screen.Dump();
  EXPECT_FALSE(screen.Contains("Please enter")) << screen.Dump();
  EXPECT_FALSE(screen.Contains("[C:\\ARVOS")) << screen.Dump();
  EXPECT_EQ(screen.Text(11, 0, 20), "Terminal too small: ") << screen.Dump();
  screen.Type("n");
  ASSERT_TRUE(screen.WaitFor("Please enter")) << screen.Dump();

  screen.Resize(kRows, kCols);
  ASSERT_TRUE(screen.WaitUntil([&] {
    return !screen.Contains(notice) &&
           screen.TextAt(kInstaller, "┌[-]─ Ovani - Installation") == "┌[-]─ Ovani - Installation" &&
           screen.TextAt(kAboutButton, "<About...>") == "<About...>";
  })) << screen.Dump();
  EXPECT_EQ(screen.TextAt(kInstaller, "┌[-]─ Ovani - Installation"), "┌[-]─ Ovani - Installation") << screen.Dump();
  EXPECT_EQ(screen.TextAt(kAboutButton, "<About...>"), "<About...>") << screen.Dump();
}

// The box's buttons show their mnemonics underlined; a box that lost the typed character on
// its way to the dialog processing answered neither.
TEST_F(TtyInputTest, MessageBoxButtonsAnswerToTheirMnemonics) {
  struct Key {
    const char* name;
    const char* bytes;
  };
  const Key keys[] = {{"n", "n"}, {"Alt+N", "\x1bn"}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(StartInstaller()) << screen_->Dump();
    PtyScreen& screen = *screen_;
    screen.Press(VTERM_KEY_ENTER);
    ASSERT_TRUE(screen.WaitFor("About to install Ovani.")) << screen.Dump();
    screen.Send(key.bytes);
    EXPECT_TRUE(screen.WaitGone("About to install Ovani.")) << screen.Dump();
  }
}

}  // namespace
}  // namespace tty_test
