// How the screen reaches the host window: where it lies at each size, its pixels enlarged crisp
// or reduced without losing a stroke, a frame's changed rectangles drawn as the whole would be,
// and the pointer mapped back onto the screen's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "arvos/display/gui/scaling.h"
#include "arvos/display/gui/title.h"
#include "arvos/window/scene.h"

namespace gui_test {
namespace {

namespace gui = arvos::display::gui;

// SDL_Rect lies in the global namespace, so gtest's templates would not find this operator by
// argument-dependent lookup; the test therefore compares inside EXPECT_TRUE and prints with Text.
bool operator==(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string Text(const SDL_Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

TEST(ScreenScaling, WhereTheScreenShows) {
  struct Case {
    const char* name;
    int ow, oh;
    bool fill;
    SDL_Rect shown;
  };
  // Without fill an enlargement takes whole factors only: 3100 x 2400 holds 1024 x 768 three
  // times, and the 28 and 96 pixels left over are halved into the offsets 14 and 48. A reduction,
  // and fill, take the tighter side: 640 wide gives 640 * 768 / 1024 = 480 high, and 1080 high
  // gives 1440 wide.
  const Case cases[] = {
      {"1:1", 1024, 768, false, {0, 0, 1024, 768}},
      {"larger, not twice: 1:1 centred", 1500, 1000, false, {238, 116, 1024, 768}},
      {"twice", 2048, 1536, false, {0, 0, 2048, 1536}},
      {"thrice and a little, centred", 3100, 2400, false, {14, 48, 3072, 2304}},
      {"smaller: as wide as the window", 640, 600, false, {0, 60, 640, 480}},
      {"smaller: as high as the window", 1024, 384, false, {256, 0, 512, 384}},
      {"narrower only", 800, 1000, false, {0, 200, 800, 600}},
      {"fullscreen, wider monitor: bands at the sides", 1920, 1080, true, {240, 0, 1440, 1080}},
      {"fullscreen, taller monitor: bands above and below", 1280, 1024, true, {0, 32, 1280, 960}},
      {"fullscreen at twice", 2048, 1536, true, {0, 0, 2048, 1536}},
      {"nothing to show in", 0, 600, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Rect shown = gui::ShownRect(c.ow, c.oh, 1024, 768, c.fill);
    EXPECT_TRUE(shown == c.shown) << Text(shown);
  }
  // The window would hold the screen 97 times across, so this width comes out only if the factor
  // stops at kLargestScale.
  EXPECT_EQ(gui::ShownRect(100000, 100000, 1024, 768, false).w, 1024 * static_cast<int>(gui::kLargestScale));
}

TEST(ScreenScaling, TheMonitorChoosesTwiceWhereItHoldsIt) {
  struct Case {
    const char* name;
    gui::Monitor monitor;
    unsigned scale;
  };
  // Twice needs 2048 x 1536. The fourth and fifth cases differ only in the last value: 1600 rows
  // hold 1536 but the 1500 under the panels do not, and 220 tips the choice to 2 where 100 leaves
  // it at 1.
  const Case cases[] = {
      {"an ordinary monitor", {1920, 1080, 1920, 1040, 96}, 1},
      {"room for twice", {3840, 2160, 3840, 2120, 163}, 2},
      {"exactly twice", {2048, 1536, 2048, 1536, 0}, 2},
      {"twice only under the panels, ordinary density", {2048, 1600, 2048, 1500, 100}, 1},
      {"twice only under the panels, high density", {2048, 1600, 2048, 1500, 220}, 2},
      {"high density, no room for twice", {1920, 1200, 1920, 1160, 220}, 1},
      {"nothing known", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gui::ChosenScale(c.monitor, 1024, 768), c.scale);
  }
}

TEST(ScreenScaling, ThePointerMapsBackOntoTheScreen) {
  struct Case {
    const char* name;
    SDL_Rect shown;
    int ox, oy;
    bool clamp, inside;
    int x, y;
  };
  // A drag's point is limited to the screen's last pixel, not merely to the last output row: (590
  // - 60) * 768 / 480 = 848 becomes 767, whereas mapping the last shown row, 539, would give 766.
  const Case cases[] = {
      {"1:1", {0, 0, 1024, 768}, 300, 200, false, true, 300, 200},
      {"twice: both pixels of a screen pixel", {0, 0, 2048, 1536}, 601, 400, false, true, 300, 200},
      {"twice: the next one", {0, 0, 2048, 1536}, 602, 401, false, true, 301, 200},
      {"twice, the last pixel", {0, 0, 2048, 1536}, 2047, 1535, false, true, 1023, 767},
      {"centred: the band to the left is nothing", {238, 116, 1024, 768}, 237, 300, false, false, 0, 0},
      {"centred: the first pixel", {238, 116, 1024, 768}, 238, 116, false, true, 0, 0},
      {"the band below is nothing", {0, 60, 640, 480}, 100, 540, false, false, 0, 0},
      {"a drag out to the band takes the edge", {0, 60, 640, 480}, 100, 590, true, true, 160, 767},
      {"a drag out to the left takes the edge", {238, 116, 1024, 768}, 10, 200, true, true, 0, 84},
      {"reduced", {0, 60, 640, 480}, 320, 300, false, true, 512, 384},
      {"fullscreen", {240, 0, 1440, 1080}, 960, 540, false, true, 512, 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No valid point is -1, so a coordinate that ScreenPoint leaves unwritten fails the
    // comparisons below.
    int x = -1, y = -1;
    ASSERT_EQ(gui::ScreenPoint(c.shown, 1024, 768, c.ox, c.oy, c.clamp, &x, &y), c.inside);
    // The coordinates of an outside case are fillers in the table and are not compared.
    if (!c.inside) continue;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// Owns the surfaces the tests make: each one passed to Kept is freed in TearDown, which gtest runs
// even when an ASSERT leaves the test body early.
class Surfaces : public testing::Test {
 protected:
  // This format takes 32 bits a pixel with the top byte unused, which is what lets At treat the
  // pixels as 0xRRGGBB words.
  static SDL_Surface* Make(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888); }
  static std::uint32_t& At(SDL_Surface* s, int x, int y) {
    // The pitch is a row's length in bytes and may include padding, so rows are stepped by pitch /
    // 4 words and not by the width. Nothing checks the range of x and y.
    return static_cast<std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x];
  }
  void TearDown() override {
    for (SDL_Surface* s : made_) SDL_FreeSurface(s);
  }
  // Returns its argument so that making and keeping fit in one expression. A surface must be
  // passed only once, or it would be freed twice.
  SDL_Surface* Kept(SDL_Surface* s) {
    made_.push_back(s);
    return s;
  }

 private:
  std::vector<SDL_Surface*> made_;
};

// Each screen pixel becomes a square of its own colour: no pixel is blended at a whole factor.
TEST_F(Surfaces, AWholeFactorIsCrisp) {
  SDL_Surface* screen = Kept(Make(64, 48));
  // On a checkerboard every pixel differs from its neighbours beside, above and below, so blending
  // or a shift by one pixel shows up as wrong pixels.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) At(screen, x, y) = (x + y) % 2 ? 0xFFFFFF : 0x000080;
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    // The extra 10 and 6 pixels leave a margin of 5 and 3 on each side, so the picture must also
    // land at the offset of shown.
    SDL_Surface* out = Kept(Make(64 * k + 10, 48 * k + 6));
    SDL_Rect shown{5, 3, 64 * k, 48 * k};
    gui::Resample(screen, out, shown, shown);
    int wrong = 0;
    for (int y = 0; y < shown.h; ++y)
      for (int x = 0; x < shown.w; ++x) wrong += At(out, shown.x + x, shown.y + y) != At(screen, x / k, y / k);
    EXPECT_EQ(wrong, 0);
  }
}

// A one-pixel stroke (the stem of an "L", the dot of an "i") leaves a dark trace in a reduced
// window: each screen pixel shares the output pixels it falls in, none is skipped.
TEST_F(Surfaces, AReducedScreenKeepsEveryStroke) {
  SDL_Surface* screen = Kept(Make(1024, 32));
  SDL_FillRect(screen, nullptr, 0xFFFFFF);
  for (int x = 1; x < 1024; x += 3)
    for (int y = 0; y < 32; ++y) At(screen, x, y) = 0x000000;
  for (int width : {640, 512, 300}) {
    SCOPED_TRACE(width);
    SDL_Surface* out = Kept(Make(width, 20));
    SDL_Rect shown{0, 0, width, 32 * width / 1024};
    gui::Resample(screen, out, shown, shown);
    // The darker of the output pixels the stroke falls in is a tenth darker than the ground.
    int lost = 0;
    for (int x = 1; x < 1024; x += 3) {
      // The output columns that screen column x reaches, first and last; the - 1 keeps the end
      // exclusive. At width 640, column 4 covers 2.5 to 3.125, giving u0 = 2560 / 1024 = 2 and u1
      // = 3199 / 1024 = 3.
      int u0 = x * width / 1024, u1 = ((x + 1) * width - 1) / 1024;
      // The picture holds only black, white and their mixtures, so the lowest channel stands for
      // all three.
      std::uint32_t darkest = std::min(At(out, u0, shown.h / 2) & 0xFF, At(out, u1, shown.h / 2) & 0xFF);
      // 0xE6 is 230 of 255. At width 300 a stroke is 0.29 of an output pixel wide; even split
      // evenly over two, it darkens each by about 0.15, to some 218.
      if (darkest > 0xE6) ++lost;
    }
    EXPECT_EQ(lost, 0) << "strokes that vanished";
  }
}

// Drawing only the output pixels a changed rectangle reaches gives the same picture as drawing
// everything again, at every kind of size.
TEST_F(Surfaces, AChangedRectangleRedrawsAsTheWholeWould) {
  const int w = 200, h = 150;
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  SDL_Surface* screen = Kept(Make(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) At(screen, x, y) = random() & 0xFFFFFF;
  // In turn: 1:1, twice, reduced to 0.625, enlarged by 1.25, and reduced to under a third.
  const SDL_Rect shownSizes[] = {{0, 0, 200, 150}, {3, 1, 400, 300}, {0, 20, 125, 93}, {7, 0, 250, 187}, {0, 0, 61, 45}};
  const SDL_Rect changes[] = {{0, 0, 1, 1}, {199, 149, 1, 1}, {37, 21, 13, 9}, {100, 0, 100, 150}};
  for (const SDL_Rect& shown : shownSizes)
    for (const SDL_Rect& change : changes) {
      SCOPED_TRACE(Text(shown) + " after " + Text(change));
      SDL_Surface* part = Kept(Make(shown.x + shown.w + 4, shown.y + shown.h + 4));
      // part must hold the old picture first: whatever the later partial drawing fails to reach
      // then keeps old colours and is counted as different.
      gui::Resample(screen, part, shown, shown);
      SDL_Surface* changed = Kept(Make(w, h));
      SDL_BlitSurface(screen, nullptr, changed, nullptr);
      // Flipping all the colour bits guarantees that each pixel in the rectangle really changes.
      for (int y = change.y; y < change.y + change.h; ++y)
        for (int x = change.x; x < change.x + change.w; ++x) At(changed, x, y) ^= 0xFFFFFF;
      // The area has to take in each output pixel that mixes in a changed screen pixel, including
      // those only partly covered.
      SDL_Rect area = gui::OutputArea(change, shown, w, h);
      ASSERT_GT(area.w, 0);
      gui::Resample(changed, part, shown, area);
      SDL_Surface* whole = Kept(Make(part->w, part->h));
      gui::Resample(changed, whole, shown, shown);
      int differ = 0;
      // The comparison runs over the margins too, so drawing outside shown in only one of the two
      // pictures would also count.
      for (int y = 0; y < part->h; ++y)
        for (int x = 0; x < part->w; ++x) differ += At(part, x, y) != At(whole, x, y);
      EXPECT_EQ(differ, 0);
    }
}

arvos::window::SceneFrame Frame(arvos::window::WindowHandle handle, const std::string& title) {
  arvos::window::SceneFrame frame;
  frame.frame.handle = handle;
  frame.frame.text = title;
  return frame;
}

TEST(HostWindowTitle, NamesWhatRuns) {
  arvos::window::Scene installer;
  installer.frames = {Frame(1, "Ovani - Installation")};
  installer.modal = {1};
  installer.active = 1;
  // The untitled window is active and last in the modal list, yet the title expected below is that
  // of the installer beneath it.
  arvos::window::Scene untitledOnTop = installer;
  untitledOnTop.frames.push_back(Frame(2, ""));
  untitledOnTop.modal.push_back(2);
  untitledOnTop.active = 2;
  // The carriage return and the line feed each become a blank, hence the two blanks in the
  // expected title.
  arvos::window::Scene codePage;
  codePage.frames = {Frame(3, "Caf\x82\r\nM\x81nchen")};  // code page 850: é, ü
  codePage.modal = {3};
  codePage.active = 3;
  struct Case {
    const char* name;
    const arvos::window::Scene* scene;
    bool alone;
    const char* previous;
    const char* title;
  };
  const arvos::window::Scene none;
  // A scene without frames keeps the previous title, or plain "Arvos" when there is none; alone
  // overrides even a scene that has a titled frame.
  const Case cases[] = {
      {"the installer's dialog", &installer, false, "", "Ovani - Installation \u2014 Arvos"},
      {"an untitled window over it", &untitledOnTop, false, "", "Ovani - Installation \u2014 Arvos"},
      {"code page text and line breaks", &codePage, false, "", "Caf\u00e9  M\u00fcnchen \u2014 Arvos"},
      {"between two dialogs", &none, false, "Ovani - Installation \u2014 Arvos", "Ovani - Installation \u2014 Arvos"},
      {"before the first", &none, false, "", "Arvos"},
      {"the desktop alone", &none, true, "", "Arvos desktop"},
      {"the desktop alone with a box up", &installer, true, "", "Arvos desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gui::HostTitle(*c.scene, c.alone, c.previous), c.title);
  }
}

TEST(HostWindowTitle, Latin1ForTheOlderProperty) {
  EXPECT_EQ(gui::Latin1Of("Ovani - Installation \u2014 Arvos"), "Ovani - Installation - Arvos");
  EXPECT_EQ(gui::Latin1Of("Caf\u00e9"), "Caf\xe9");
  // A whole character beyond Latin-1 gives one question mark, though it takes three bytes in
  // UTF-8.
  EXPECT_EQ(gui::Latin1Of("\u20ac1"), "?1");
  EXPECT_EQ(gui::Latin1Of("a\xc3"), "a?");      // cut short
  // Here each byte of the broken sequence gives its own question mark and the A survives. The
  // literal is split because \x80A would be read as a single hex escape.
  EXPECT_EQ(gui::Latin1Of("\xe2\x80" "A"), "??A");  // not a continuation
}

}  // namespace
}  // namespace gui_test
