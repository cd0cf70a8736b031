// The host window as a Linux user meets it, under a real X server: it opens at twice the screen
// where the monitor holds that, crisp, and a click there lands where it was drawn; F11 and
// Alt+Enter fill the monitor, letterboxed, and back; its title names what runs; and everything
// a dialog draws is one of the 16 colours.
#include <cstdlib>
#include <cstring>
#include <set>

#include "tests/gui/window_program.h"

namespace gui_test {
namespace {

namespace gui = arvos::display::gui;

// The 16 standard colours as xwd reads them.
std::set<std::uint32_t> StandardColours() {
  std::set<std::uint32_t> colours;
  for (const SDL_Color& c : gui::kStandardColours) colours.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
  return colours;
}

// Pixels of a screenshot outside the 16 colours, with the first one's place.
int OtherColours(const Shot& s, std::string* first) {
  const std::set<std::uint32_t> standard = StandardColours();
  int other = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (!standard.count(s.At(x, y)) && other++ == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "#%06X at %d,%d", s.At(x, y), x, y);
        *first = text;
      }
  return other;
}

class HostWindow : public WindowProgram {
 protected:
  // The host window's size as the X server has it.
  std::pair<int, int> Size() const {
    std::string info = x_.Tool({"/usr/bin/xwininfo", "-id", window_}).out;
    auto field = [&](const char* name) {
      std::size_t at = info.find(name);
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    return {field("Width:"), field("Height:")};
  }
  std::string Title() const {
    std::string name = x_.Tool({"/usr/bin/xdotool", "getwindowname", window_}).out;
    return name.substr(0, name.find('\n'));
  }
  // The older title property, which window managers without UTF-8 read.
  std::string OlderTitle() const {
    std::string line = x_.Tool({"/usr/bin/xprop", "-id", window_, "WM_NAME"}).out;
    std::size_t open = line.find('"'), close = line.rfind('"');
    return open == std::string::npos || close == open ? line : line.substr(open + 1, close - open - 1);
  }
  void WaitForTitle(const std::string& title) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && Title() != title)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Title(), title);
  }
  void WaitForSize(int w, int h) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && Size() != std::make_pair(w, h))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Size(), std::make_pair(w, h));
  }
  // Where a screen pixel shows in the host window, the screen shown at `shown`.
  static SDL_Rect OnWindow(const SDL_Rect& r, const SDL_Rect& shown) {
    auto x = [&](int v) { return shown.x + static_cast<int>(static_cast<long long>(v) * shown.w / 1024); };
    auto y = [&](int v) { return shown.y + static_cast<int>(static_cast<long long>(v) * shown.h / 768); };
    return {x(r.x), y(r.y), x(r.x + r.w) - x(r.x), y(r.y + r.h) - y(r.y)};
  }
  // The installer's title bar, active, where the window shows the screen at `shown`.
  bool InstallerActive(const Shot& s, const SDL_Rect& shown) const {
    SDL_Rect title = OnWindow({layout_.client.x, layout_.client.y - gui::TitleHeight(layout_.fonts), layout_.client.w,
                               gui::TitleHeight(layout_.fonts)},
                              shown);
    return s.At(title.x + title.w / 2, title.y + title.h / 2) == kActiveTitle;
  }
  // A click on the Install button where the window shows it, answered No at the question that
  // comes: the click pressed the button.
  void InstallAnsweredNo(const SDL_Rect& shown) {
    Click(OnWindow(layout_.Control(kButtonInstall), shown));
    WaitFor([&](const Shot& s) { return s.Count(0, 0, s.width, s.height, kQuestionGreen) > 40; }, "the question");
    Key("n");
    WaitFor([&](const Shot& s) { return InstallerActive(s, shown); }, "the installer again");
  }
  void EndWithEscape() {
    Key("Escape");
    const Outcome& end = End();
    EXPECT_EQ(end.status, 0) << end.err;
  }
};

TEST_F(HostWindow, TwiceTheScreenWhereTheMonitorHoldsItCrispAndClickedWhereDrawn) {
  struct Case {
    const char* name;
    const char* scale;  // ARVOS_SCALE; null: unset
    int factor;
  };
  const Case cases[] = {{"chosen by the monitor", nullptr, 2}, {"asked for", "2", 2}, {"1:1 asked for", "1", 1}};
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps installs it)";
  ASSERT_TRUE(x_.Start("2560x1600")) << "no X server could be started";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    testing_support::Settings settings;
    if (c.scale) settings["ARVOS_SCALE"] = c.scale;
    if (!StartInWindow({Program()}, settings)) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
    const int k = c.factor;
    WaitForSize(1024 * k, 768 * k);
    const SDL_Rect shown{0, 0, 1024 * k, 768 * k};
    x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, "4", "4"});
    WaitFor([&](const Shot& s) { return InstallerActive(s, shown) && s.width == 1024 * k; }, "the installer");
    // Each screen pixel a square of one colour: no pixel between two of them.
    Shot s = ShotOf(x_, window_);
    SDL_Rect dialog = OnWindow({layout_.client.x - 8, layout_.client.y - 40, layout_.client.w + 16, layout_.client.h + 48}, shown);
    int blended = 0;
    for (int y = dialog.y; y < dialog.y + dialog.h; y += k)
      for (int x = dialog.x; x < dialog.x + dialog.w; x += k)
        for (int dy = 0; dy < k; ++dy)
          for (int dx = 0; dx < k; ++dx) blended += s.At(x + dx, y + dy) != s.At(x, y);
    EXPECT_EQ(blended, 0);
    std::string first;
    EXPECT_EQ(OtherColours(s, &first), 0) << first;
    InstallAnsweredNo(shown);
    EndWithEscape();
    setup_.reset();
  }
}

TEST_F(HostWindow, FullscreenOnF11AndAltEnterLetterboxedAndClickedWhereDrawn) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup-deps installs it)";
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps installs it)";
  // A window goes fullscreen through the window manager, as on any desktop.
  ASSERT_TRUE(x_.Start()) << "no X server could be started";
  ChildProcess manager({"/usr/bin/openbox"}, {{"DISPLAY", x_.Display()}});
  // Until the manager has taken the screen, a window's mapping waits for it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && manager.Running() &&
         x_.Tool({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(manager.Running()) << manager.Err();
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  // The 1280 x 1024 monitor shows the 1024 x 768 screen 1280 x 960, between black bands of 32 rows.
  const SDL_Rect filled{0, 32, 1280, 960}, window{0, 0, 1024, 768};
  struct Step {
    const char* key;
    int w, h;
    SDL_Rect shown;
  };
  const Step steps[] = {{"F11", 1280, 1024, filled}, {"F11", 1024, 768, window}, {"alt+Return", 1280, 1024, filled},
                        {"alt+Return", 1024, 768, window}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " to " + std::to_string(step.w));
    Key(step.key);
    WaitForSize(step.w, step.h);
    WaitFor([&](const Shot& s) { return s.width == step.w && InstallerActive(s, step.shown); }, "the installer resized");
    Shot s = ShotOf(x_, window_);
    EXPECT_EQ(s.Count(0, 0, s.width, step.shown.y, kBlack), s.width * step.shown.y) << "the band above";
    EXPECT_EQ(s.Count(0, step.shown.y + step.shown.h, s.width, step.shown.y, kBlack), s.width * step.shown.y)
        << "the band below";
    if (step.w == 1280) InstallAnsweredNo(step.shown);
  }
  EndWithEscape();
  manager.Kill();
}

TEST_F(HostWindow, TheTitleNamesWhatRunsAndFollowsIt) {
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  WaitForTitle("Ovani - Installation \u2014 Arvos");
  EXPECT_EQ(OlderTitle(), "Ovani - Installation - Arvos");
  Click(layout_.Control(kButtonAbout));
  WaitForTitle("Ovani - Product Information \u2014 Arvos");
  Key("Return");
  WaitForTitle("Ovani - Installation \u2014 Arvos");
  EndWithEscape();
  setup_.reset();

  // The desktop shown alone.
  RunSetup({"/USELIBPATH"});
  if (!StartInWindow({ARVOS_COMMAND, "desktop"}, {})) return;
  WaitForTitle("Arvos desktop");
  Outcome closed = x_.Tool({X_CLOSE, window_});
  ASSERT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(End().status, 0);
}

// The classic desktop's look: text without the greys of smoothing, bevels and fields of the 16
// colours, the logo's own, in the dialog, a box and the product information window.
TEST_F(HostWindow, EveryPixelIsOneOfTheSixteenColours) {
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  std::string first;
  EXPECT_EQ(OtherColours(ShotOf(x_, window_), &first), 0) << "the installer dialog: " << first;
  Click(layout_.Control(kButtonInstall));
  WaitForBox(kQuestionGreen, "the question");
  EXPECT_EQ(OtherColours(ShotOf(x_, window_), &first), 0) << "the question: " << first;
  Key("n");
  WaitFor([&](const Shot& s) { return layout_.Active(s); }, "the installer again");
  Click(layout_.Control(kButtonAbout));
  WaitForTitle("Ovani - Product Information \u2014 Arvos");
  EXPECT_EQ(OtherColours(ShotOf(x_, window_), &first), 0) << "the product information: " << first;
  Key("Return");
  WaitForTitle("Ovani - Installation \u2014 Arvos");
  EndWithEscape();
}

}  // namespace
}  // namespace gui_test
