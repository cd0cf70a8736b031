// What the terminal display draws, read back from an emulated terminal: the installer dialog's
// controls at the cells their template positions give, the active frame's title, message boxes
// with their icon mark and default button, and the logo in half blocks of the standard colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "arvos/window/bitmap.h"
#include "installer/resources/resources.h"
#include "tests/tty/tty_support.h"

namespace tty_test {
namespace {

class TtyScreenTest : public TtyTest {};

TEST_F(TtyScreenTest, InstallerControlsStandAtTheCellsOfTheirTemplatePositions) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  const int right = kInstaller.col + 200 / 4 + 1, bottom = kInstaller.row + (124 + 7) / 8 + 1;
  struct Expected {
    const char* what;
    Position at;
    std::string text;
  };
  const Expected expected[] = {
      {"top left corner", kInstaller, "┌"},
      {"system menu mark", {kInstaller.row, kInstaller.col + 1}, "[-]"},
      {"title", {kInstaller.row, kInstaller.col + 5}, " Ovani - Installation "},
      {"top right corner", {kInstaller.row, right}, "┐"},
      {"bottom left corner", {bottom, kInstaller.col}, "└"},
      {"bottom right corner", {bottom, right}, "┘"},
      // The prompt is wrapped to its 174 units: 43 cells.
      {"prompt, first line", kPrompt, "Please enter the path where you would like "},
      {"prompt, second line", {kPrompt.row + 1, kPrompt.col}, "to install Ovani, including the drive "},
      {"prompt, third line", {kPrompt.row + 2, kPrompt.col}, "letter. "},
      {"DLL field", kDllField, "[C:\\ARVOS\\DLL_____________]"},
      {"HLP field", kHelpField, "[C:\\ARVOS\\HELP____________]"},
      {"DLL label", kDllLabel, "OVANI.DLL"},
      {"HLP label", kHelpLabel, "OVANI.HLP"},
      {"check box", kCheckBox, "[ ] Use path from LIBPATH in CONFIG.SYS"},
      {"Install button", kInstallButton, "[ Install ]"},
      {"Uninstall button", kUninstallButton, "<Uninstall>"},
      {"Cancel button", kCancelButton, "< Cancel >"},
      {"About button", kAboutButton, "<About...>"},
      {"version line", kVersionLine, "Version 3.0m ("},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.what);
    EXPECT_TRUE(screen.Contains(e.text)) << "not on the screen at all";
    EXPECT_EQ(screen.TextAt(e.at, e.text), e.text);
  }
  // A mnemonic is its letter underlined, the "~" before it not shown.
  EXPECT_TRUE(screen.At(kInstallButton.row, kInstallButton.col + 2).underline);  // I of Install
  EXPECT_TRUE(screen.At(kCheckBox.row, kCheckBox.col + 4 + 14).underline);       // L of LIBPATH
  EXPECT_FALSE(screen.At(kCheckBox.row, kCheckBox.col + 4 + 15).underline);
  // The directory field has the focus, its caret after the text as the cursor.
  EXPECT_EQ(FocusShown(screen), "DLL field");
  EXPECT_EQ(screen.Cursor(), (Position{kDllField.row, kDllField.col + 1 + 12}));
  if (HasFailure()) ADD_FAILURE() << screen.Dump();
}

TEST_F(TtyScreenTest, OnlyTheActiveFrameHasItsTitleInReverseVideo) {
  ASSERT_TRUE(StartInstaller()) << screen_->Dump();
  PtyScreen& screen = *screen_;
  const Position installerTitle{kInstaller.row, kInstaller.col + 6};
  ASSERT_EQ(screen.TextAt(installerTitle, "Ovani - Installation"), "Ovani - Installation") << screen.Dump();
  // A frame reaches the terminal in pieces: each state is waited for whole, never read halfway.
  auto installerActive = [&] { return screen.At(installerTitle.row, installerTitle.col).reverse; };
  EXPECT_TRUE(screen.WaitUntil(installerActive)) << screen.Dump();
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(screen.WaitUntil([&] {
    std::optional<Position> boxTitle = screen.Find("Ovani - Installation (");
    return screen.Contains("About to install Ovani.") && boxTitle &&
           screen.At(boxTitle->row, boxTitle->col).reverse && !installerActive();
  })) << "the box's title in reverse video, the dialog's not\n"
      << screen.Dump();
  EXPECT_EQ(screen.TextAt(installerTitle, "Ovani - Installation"), "Ovani - Installation") << screen.Dump();

  screen.Type("\t");
  screen.Press(VTERM_KEY_ENTER);  // No
  ASSERT_TRUE(screen.WaitUntil([&] { return !screen.Contains("About to install Ovani.") && installerActive(); }))
      << "the dialog's title in reverse video again\n"
      << screen.Dump();
}

// A message box shows its icon's mark beside the first line of its text and its buttons
// centred, the default one between square brackets and any other between angle brackets.
TEST_F(TtyScreenTest, MessageBoxesShowTheirIconMarkAndDefaultButton) {
  struct Step {
    VTermKey key;
    const char* then;  // the text to wait for after the key
  };
  struct BoxCase {
    const char* name;
    std::vector<std::string> env;
    bool programAlone;        // run from a folder without the product's files
    std::vector<Step> steps;  // from the installer dialog; none: the box comes at start-up
    const char* text;
    const char* icon;
    const char* first;
    const char* second;  // empty for a box of one button
  };
  const BoxCase cases[] = {
      {"question before installing, Yes by default", {}, false, {{VTERM_KEY_ENTER, "About to install"}},
       "About to install Ovani.", "(?)", "[  Yes   ]", "<   No   >"},
      {"information once installed, one button", {}, false,
       {{VTERM_KEY_ENTER, "About to install"}, {VTERM_KEY_ENTER, "successfully installed"}},
       "Calendar successfully installed.", "(i)", "[   OK   ]", ""},
      {"warning on an older system, No by default", {"ARVOS_VERSION=20.10"}, false, {},
       "This system is not running Arvos Kite.", "(!)", "<  Yes   >", "[   No   ]"},
      {"error when the product's files are missing", {}, true, {}, "Unable to access", "(X)", "[ Enter  ]", ""},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string program = OVANI_SETUP;
    if (c.programAlone) {
      program = root_ + "/alone/ovani-setup";
      std::filesystem::create_directories(root_ + "/alone");
      std::filesystem::copy_file(OVANI_SETUP, program, std::filesystem::copy_options::overwrite_existing);
    }
    PtyScreen& screen = Start(c.env, program);
    if (!c.steps.empty()) {
      ASSERT_TRUE(screen.WaitFor("<About...>")) << screen.Dump();
    }
    for (const Step& step : c.steps) {
      screen.Press(step.key);
      ASSERT_TRUE(screen.WaitFor(step.then)) << screen.Dump();
    }
    // The box stands drawn once its own frame is closed: the bottom corners below its mark and
    // its right border on the buttons' row. A window behind it may show borders on that row too.
    auto boxRight = [&]() -> std::optional<int> {
      std::optional<Position> icon = screen.Find(c.icon), first = screen.Find(c.first);
      if (!icon || !first || icon->col < 2 || !screen.Contains(c.text)) return std::nullopt;
      if (*c.second && !screen.Contains(c.second)) return std::nullopt;
      int border = icon->col - 2, bottom = first->row + 1;
      while (bottom < screen.Rows() && screen.Text(bottom, border, 1) == "│") ++bottom;
      if (bottom >= screen.Rows() || screen.Text(bottom, border, 1) != "└") return std::nullopt;
      for (int col = first->col; col < screen.Cols(); ++col)
        if (screen.Text(bottom, col, 1) == "┘")
          return screen.Text(first->row, col, 1) == "│" ? std::optional<int>(col) : std::nullopt;
      return std::nullopt;
    };
    ASSERT_TRUE(screen.WaitUntil([&] { return boxRight().has_value(); })) << screen.Dump();
    std::optional<Position> text = screen.Find(c.text), icon = screen.Find(c.icon), first = screen.Find(c.first);
    ASSERT_TRUE(text.has_value() && icon.has_value()) << screen.Dump();
    ASSERT_TRUE(first.has_value()) << screen.Dump();
    EXPECT_EQ(icon->row, text->row) << screen.Dump();
    EXPECT_LT(icon->col, text->col) << screen.Dump();
    // The mark stands one cell inside the box's left border; the buttons, 10 cells and 46
    // units (11 or 12 cells) apart, are centred between the borders.
    int border = icon->col - 2;
    EXPECT_EQ(screen.Text(icon->row, border, 2), "│ ") << screen.Dump();
    int rightBorder = *boxRight();
    int end = first->col + 10;
    if (*c.second) {
      std::optional<Position> second = screen.Find(c.second);
      ASSERT_TRUE(second.has_value()) << screen.Dump();
      EXPECT_EQ(second->row, first->row);
      EXPECT_GE(second->col - end, 1) << screen.Dump();
      EXPECT_LE(second->col - end, 2) << screen.Dump();
      end = second->col + 10;
    }
    int before = first->col - (border + 1), after = rightBorder - end;
    EXPECT_LE(std::abs(before - after), 1) << "left " << before << ", right " << after << "\n" << screen.Dump();
    EXPECT_GT(before, 1) << screen.Dump();
  }
}

// The 16 standard colours, and the terminal's number for each (0-7: black, red, green, yellow,
// blue, magenta, cyan, white; 8-15 the bright ones).
constexpr arvos::window::Rgb kStandard[16] = {
    {0, 0, 0},       {0, 0, 0x80},    {0, 0x80, 0},    {0, 0x80, 0x80}, {0x80, 0, 0},    {0x80, 0, 0x80},
    {0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0, 0, 0xFF}, {0, 0xFF, 0}, {0, 0xFF, 0xFF},
    {0xFF, 0, 0},    {0xFF, 0, 0xFF}, {0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF}};
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr int kDarkBlue = 4, kRed = 9, kWhite = 15;

// The terminal colours of the logo's pixels, with how many pixels have each. The logo is drawn
// in standard colours only.
std::map<int, std::size_t> LogoColours() {
  arvos::window::Bitmap logo = arvos::window::ReadBitmap({LogoBitmap, kLogoBitmapSize});
  std::map<int, std::size_t> pixels;
  for (std::uint8_t p : logo.pixels) {
    int standard = 0;
    while (standard < 16 && !(kStandard[standard] == logo.palette[p])) ++standard;
    EXPECT_LT(standard, 16) << "palette entry " << int{p} << " is no standard colour";
    if (standard < 16) ++pixels[kTerminalColour[standard]];
  }
  return pixels;
}

TEST_F(TtyScreenTest, LogoIsDrawnInHalfBlocksOfAveragedColoursTheRightWayUpWithEvenMargins) {
  ASSERT_TRUE(RunArvos({"profile", "set", "ZL_ControlPanel", "LogoDisplayTime", "60000"}));
  PtyScreen& screen = Start({"ARVOS_TIMESCALE=1"});
  ASSERT_TRUE(screen.WaitUntil([&] { return ProductInfoDrawn(screen); })) << screen.Dump();
  EXPECT_EQ(screen.TextAt({kProductInfo.row, kProductInfo.col + 5}, " Ovani - Product Information "),
            " Ovani - Product Information ");
  EXPECT_EQ(screen.TextAt(kOkButton, "[   OK   ]"), "[   OK   ]");
  EXPECT_EQ(screen.TextAt(kLicenceButton, "<License...>"), "<License...>");

  // The logo's cells, with a blank column between it and each side of the frame.
  const int rows = kLogoRows, cols = kLogoCols;
  std::map<int, std::size_t> halves;  // terminal colour: how many half cells show it
  double redRows = 0, whiteRows = 0;
  std::size_t red = 0, white = 0, notBlocks = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      PtyScreen::Look look = screen.At(kLogoArea.row + r, kLogoArea.col + c);
      if (look.text != "\u2580") ++notBlocks;
      for (int colour : {look.fg, look.bg}) {
        ++halves[colour];
        if (colour == kRed) ++red, redRows += r;
        if (colour == kWhite) ++white, whiteRows += r;
      }
    }
  }
  ASSERT_EQ(notBlocks, 0u) << screen.Dump();
  EXPECT_EQ(screen.Text(kLogoArea.row + rows, kLogoArea.col, cols), std::string(static_cast<std::size_t>(cols), ' '))
      << "the logo runs past its area";
  for (int r = 0; r < rows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(screen.Text(kLogoArea.row + r, kProductInfo.col, 2), "│ ") << "left margin";
    EXPECT_EQ(screen.Text(kLogoArea.row + r, kLogoArea.col + cols, 2), " │") << "right margin";
  }

  // Each half cell is the average of the pixels it covers: a colour that covers a fair part of
  // the picture covers about as much of the screen, and none goes missing.
  std::map<int, std::size_t> pixels = LogoColours();
  std::size_t total = 0, shown = 0;
  for (auto [colour, count] : pixels) total += count;
  for (auto [colour, count] : halves) shown += count;
  for (auto [colour, count] : pixels) {
    if (count * 10 < total) continue;
    double share = static_cast<double>(count) / static_cast<double>(total);
    double onScreen = static_cast<double>(halves[colour]) / static_cast<double>(shown);
    EXPECT_NEAR(onScreen, share, share / 3) << "colour " << colour;
  }
  EXPECT_GE(halves.size(), 4u);
  // The picture's dark blue edge is 3 pixels wide, thinner than a half cell (5.5 x 7.8 pixels):
  // averaged with the light grey inside it, it never fills the edge cells, as one picked pixel
  // of each half cell would. (The corners, blue on two sides, may.)
  int blueEdges = 0;
  for (int r = 1; r < rows - 1; ++r) {
    PtyScreen::Look left = screen.At(kLogoArea.row + r, kLogoArea.col);
    blueEdges += left.fg == kDarkBlue && left.bg == kDarkBlue ? 1 : 0;
  }
  for (int c = 1; c < cols - 1; ++c) blueEdges += screen.At(kLogoArea.row, kLogoArea.col + c).fg == kDarkBlue ? 1 : 0;
  EXPECT_EQ(blueEdges, 0) << screen.Dump();

  // The calendar's red band lies above its white days.
  ASSERT_GT(red, 0u);
  ASSERT_GT(white, 0u);
  EXPECT_LT(redRows / static_cast<double>(red), whiteRows / static_cast<double>(white));

  // OK closes the window before its time, and the installer follows.
  screen.Press(VTERM_KEY_ENTER);
  ASSERT_TRUE(
      screen.WaitUntil([&] { return screen.Contains("<About...>") && !screen.Contains("Product Information"); }))
      << screen.Dump();
}

}  // namespace
}  // namespace tty_test
