// The dialog font: found by fontconfig wherever it is installed, a clear reason where it is not,
// and its text drawn in the text's colour alone, as the classic desktop draws it.
#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "arvos/display/gui/paint.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_host.h"

namespace gui_test {
namespace {

namespace fs = std::filesystem;

// fontconfig reads the configuration that FONTCONFIG_FILE names for this test, and the
// machine's own again afterwards.
class FontLookup : public testing_support::TempHost {
 protected:
  void TearDown() override {
    ::unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
    TTF_Quit();
    TempHost::TearDown();
  }
  // A configuration whose one font folder is `folder`, its cache beside it.
  void UseFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::path file = fs::path(root_) / "fonts.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>"
                        << folder.string() << "</dir>\n  <cachedir>" << (fs::path(root_) / "font-cache").string()
                        << "</cachedir>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
    ASSERT_TRUE(FcInitReinitialize());
  }
};

TEST_F(FontLookup, FoundWhereverFontconfigKnowsItAndMissedClearly) {
  gui::Fonts system;
  std::string why;
  ASSERT_TRUE(gui::OpenFonts(&system, &why)) << why;
  const std::string installed = system.file;
  gui::CloseFonts(&system);
  ASSERT_FALSE(installed.empty());

  // A folder of the user's own that none of the usual places names, holding the regular face
  // alone: found there, and the bold face made from it.
  fs::path own = fs::path(root_) / "my-fonts";
  UseFolder(own);
  fs::create_symlink(installed, own / "DejaVuSans.ttf");
  ASSERT_TRUE(FcInitReinitialize());
  gui::Fonts found;
  ASSERT_TRUE(gui::OpenFonts(&found, &why)) << why;
  EXPECT_EQ(fs::path(found.file).parent_path(), own);
  EXPECT_NE(found.bold, nullptr);
  EXPECT_GE(found.units.charWidth, gui::kMinCharWidth);
  gui::CloseFonts(&found);

  // No font at all: the reason names the font and its package.
  UseFolder(fs::path(root_) / "no-fonts");
  gui::Fonts none;
  EXPECT_FALSE(gui::OpenFonts(&none, &why));
  EXPECT_EQ(why, "the DejaVu Sans font is not installed (fonts-dejavu-core)");
  EXPECT_EQ(none.text, nullptr);
}

class SharpText : public testing::Test {
 protected:
  void SetUp() override { canvas_.SetUp(); }
  void TearDown() override { canvas_.TearDown(); }
  Canvas canvas_;
};

// Every pixel of a drawn text is its colour or the ground's: none of the greys between.
TEST_F(SharpText, TextIsDrawnInItsColourAlone) {
  struct Case {
    const char* name;
    bool bold;
    SDL_Color ground, colour;
  };
  const Case cases[] = {
      {"dialog text", false, gui::colour::kFace, gui::colour::kText},
      {"an active title", true, gui::colour::kActiveTitle, gui::colour::kTitleText},
      {"greyed text", false, gui::colour::kFace, gui::colour::kGreyText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Rect area{10, 10, 400, 40};
    gui::Fill(canvas_.Surface(), area, c.ground);
    TTF_Font* font = c.bold ? canvas_.Fonts().bold : canvas_.Fonts().text;
    gui::DrawText(canvas_.Surface(), font, 14, 14, "Ovani.ALM ~Install wavy @&%", c.colour);
    int text = canvas_.Count(area, c.colour), ground = canvas_.Count(area, c.ground);
    EXPECT_GT(text, 200) << "no text drawn";
    EXPECT_EQ(text + ground, area.w * area.h) << "pixels of other colours";
  }
}

}  // namespace
}  // namespace gui_test
