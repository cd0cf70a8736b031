// The renderer's pixels, read back: the logo at its stored size, controls where the dialog-unit
// mapping puts them, greyed buttons, the boxes' icons and the desktop.
#include <algorithm>

#include "arvos/window/resources.h"
#include "common/ids.h"
#include "resources/resources.h"
#include "arvos/display/gui/paint.h"
#include "tests/gui/gui_support.h"
#include "tests/window/window_support.h"

namespace gui_test {
namespace {

namespace win = arvos::window;
using window_test::Script;

const win::DialogTemplate& TemplateOf(std::uint32_t id) {
  for (std::size_t i = 0; i < ProgramResources.dialogCount; ++i)
    if (ProgramResources.dialogs[i].id == id) return ProgramResources.dialogs[i];
  throw std::runtime_error("no dialog template " + std::to_string(id));
}

const win::ControlTemplate& ControlOf(const win::DialogTemplate& t, std::uint32_t id) {
  for (std::size_t i = 0; i < t.controlCount; ++i)
    if (t.controls[i].id == id) return t.controls[i];
  throw std::runtime_error("no control " + std::to_string(id));
}

// A dialog of the program loaded by the window system with the graphical display's mapping, shown
// centred as the installer shows it; the screen is drawn from the model's scene.
class DialogRenderTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    canvas_.SetUp();
    win::SetProgramResources(&ProgramResources);
    ASSERT_TRUE(OpenWindowSystem());
    win::Model::Get().Change([&](win::Windows& w) { w.SetUnits(canvas_.Fonts().units); });
  }
  void TearDown() override {
    canvas_.TearDown();
    WindowTest::TearDown();
  }

  WindowHandle Show(std::uint32_t id) {
    WindowHandle dialog = window_test::LoadDialog(id, script_);
    win::Model::Get().Change([&](win::Windows& w) {
      win::Window* frame = w.Find(dialog);
      frame->style |= win::kStyleVisible;
      frame->x = (1024 - frame->cx) / 2;
      frame->y = (768 - frame->cy) / 2;
    });
    return dialog;
  }

  void Draw(bool menuOpen = false) {
    gui::Images images{[this](std::uint32_t handle) { return Decoded(handle); }, nullptr};
    gui::DrawScreen(canvas_.Surface(), win::Model::Get().Snapshot(), {}, canvas_.Fonts(), images,
                    gui::ScreenState{menuOpen});
  }
  // Makes a shown dialog the active window, as its modal run does.
  void Activate(WindowHandle dialog) {
    win::Model::Get().Change([&](win::Windows& w) {
      w.Find(dialog)->modal = true;
      w.PushModal(dialog);
    });
  }
  void Deactivate(WindowHandle dialog) {
    win::Model::Get().Change([&](win::Windows& w) {
      w.PopModal(dialog);
      w.Find(dialog)->modal = false;
    });
  }

  const win::Bitmap* Decoded(std::uint32_t handle) {
    if (!decoded_.count(handle)) {
      const win::BinaryResource* bytes = win::BitmapOf(handle);
      decoded_[handle] = bytes ? win::ReadBitmap({bytes->bytes, bytes->size}) : win::Bitmap{};
    }
    return &decoded_[handle];
  }

  // Where the template puts a control on the screen: its units times the font's average
  // character (a quarter of its width, an eighth of its height), rounded, inside the frame's
  // client area centred on the screen.
  SDL_Rect Expected(const win::DialogTemplate& t, const win::ControlTemplate& c) const {
    const win::DialogUnits& u = canvas_.Fonts().units;
    auto px = [&](int units) { return static_cast<int>(std::lround(units * u.charWidth / 4)); };
    auto py = [&](int units) { return static_cast<int>(std::lround(units * u.charHeight / 8)); };
    int frameCx = px(t.cx), frameCy = py(t.cy);
    int left = (1024 - frameCx) / 2, top = 768 - ((768 - frameCy) / 2 + frameCy);
    return {left + px(c.x), top + frameCy - (py(c.y) + py(c.cy)), px(c.cx), py(c.cy)};
  }

  SDL_Color At(int x, int y) const { return canvas_.At(x, y); }
  int Count(const SDL_Rect& r, SDL_Color colour) const { return canvas_.Count(r, colour); }

  Canvas canvas_;
  Script script_;
  std::map<std::uint32_t, win::Bitmap> decoded_;
};

TEST_F(DialogRenderTest, LogoFillsItsAreaPixelForPixel) {
  const win::DialogTemplate& t = TemplateOf(window_test::kProductInfoDialog);
  WindowHandle dialog = Show(t.id);
  // As the product information window turns its text into the logo.
  win::Model::Get().Change([&](win::Windows& w) {
    win::Window* area = w.Control(dialog, kLogoArea);
    area->style = (area->style & ~win::kStaticKindMask) | win::kStaticBitmap;
    area->bitmap = win::BitmapLoad(0, kLogoBitmapId);
  });
  Draw();
  win::Bitmap logo = win::ReadBitmap({LogoBitmap, kLogoBitmapSize});
  ASSERT_EQ(logo.width, 313);
  ASSERT_EQ(logo.height, 219);
  SDL_Rect area = Expected(t, ControlOf(t, kLogoArea));
  // The font is large enough that the logo's area holds the logo at its stored size.
  ASSERT_GE(area.w, logo.width);
  ASSERT_GE(area.h, logo.height);
  SDL_Rect at = gui::ImageRect(area, logo.width, logo.height);
  int wrong = 0;
  for (int y = 0; y < logo.height; ++y)
    for (int x = 0; x < logo.width; ++x) {
      SDL_Color expected = ColourOf(logo.palette[logo.At(static_cast<std::size_t>(x), static_cast<std::size_t>(y))]);
      SDL_Color seen = At(at.x + x, at.y + y);
      if (!Same(seen, expected) && wrong++ < 5)
        ADD_FAILURE() << "logo pixel " << x << "," << y << ": " << Name(seen) << " instead of " << Name(expected);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(DialogRenderTest, ControlsLieWhereTheMappingPutsThem) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  Show(t.id);
  Draw();
  int checked = 0;
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    const win::ControlTemplate& c = t.controls[i];
    if (!(c.style & win::kStyleVisible)) continue;
    SDL_Rect r = Expected(t, c);
    SCOPED_TRACE("control " + std::to_string(c.id));
    if (c.controlClass == win::ControlClass::kEntryField) {
      // Sunken: dark grey along the top left, white at the bottom right corner.
      EXPECT_TRUE(Same(At(r.x, r.y), gui::colour::kShadow)) << Name(At(r.x, r.y));
      EXPECT_TRUE(Same(At(r.x + r.w - 1, r.y + r.h - 1), gui::colour::kLight));
      EXPECT_TRUE(Same(At(r.x - 1, r.y - 1), gui::colour::kFace));
      ++checked;
    } else if (c.controlClass == win::ControlClass::kButton && (c.style & win::kButtonKindMask) == win::kButtonPush) {
      bool isDefault = c.style & win::kButtonDefault;
      // Raised: white at the top left (inside the default button's black border), black at the
      // bottom right; the dialog's face just outside.
      EXPECT_TRUE(Same(At(r.x, r.y), isDefault ? gui::colour::kDark : gui::colour::kLight)) << Name(At(r.x, r.y));
      EXPECT_TRUE(Same(At(r.x + r.w - 1, r.y + r.h - 1), gui::colour::kDark));
      EXPECT_TRUE(Same(At(r.x - 1, r.y - 1), gui::colour::kFace));
      EXPECT_TRUE(Same(At(r.x + r.w, r.y + r.h), gui::colour::kFace));
      ++checked;
    }
  }
  EXPECT_GE(checked, 5);  // two fields and at least three buttons
}

TEST_F(DialogRenderTest, DisabledButtonIsGreyed) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  const win::ControlTemplate* button = nullptr;
  for (std::size_t i = 0; i < t.controlCount && !button; ++i)
    if (t.controls[i].controlClass == win::ControlClass::kButton &&
        (t.controls[i].style & win::kButtonKindMask) == win::kButtonPush && (t.controls[i].style & win::kStyleVisible))
      button = &t.controls[i];
  ASSERT_NE(button, nullptr);
  SDL_Rect r = Expected(t, *button);
  SDL_Rect inside{r.x + 3, r.y + 3, r.w - 6, r.h - 6};
  Draw();
  int blackEnabled = Count(inside, gui::colour::kText), greyEnabled = Count(inside, gui::colour::kGreyText);
  win::Model::Get().Change([&](win::Windows& w) { w.Control(dialog, button->id)->style |= win::kStyleDisabled; });
  Draw();
  int blackDisabled = Count(inside, gui::colour::kText), greyDisabled = Count(inside, gui::colour::kGreyText);
  EXPECT_GT(blackEnabled, 10) << "the enabled label is black";
  EXPECT_EQ(blackDisabled, 0) << "the disabled label has no black";
  EXPECT_GT(greyDisabled, greyEnabled + 10) << "the disabled label is grey";
}

TEST_F(DialogRenderTest, FocusedFieldShowsItsSelectionOrItsCaret) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  Activate(dialog);
  SDL_Rect r = Expected(t, ControlOf(t, kFieldModuleDir));
  auto focus = [&](std::size_t anchor, std::size_t caret) {
    win::Model::Get().Change([&](win::Windows& w) {
      win::Window* field = w.Control(dialog, kFieldModuleDir);
      field->text = "C:\\SOMEWHERE";
      field->anchor = anchor;
      field->caret = caret;
      w.Find(dialog)->focus = field->handle;
    });
    Draw();
  };
  focus(0, 12);  // all selected, as Tab into the field leaves it
  int selected = Count(r, gui::colour::kSelection);
  EXPECT_GT(selected, 12 * 20) << "the selection is a dark-blue band behind the text";
  focus(12, 12);  // no selection: a caret after the text
  EXPECT_EQ(Count(r, gui::colour::kSelection), 0);
  SDL_Rect inside = gui::FieldTextRect(r);
  int caretX = inside.x + gui::TextWidth(canvas_.Fonts().text, "C:\\SOMEWHERE");
  EXPECT_GE(Count({caretX, inside.y, 1, inside.h}, gui::colour::kText), canvas_.Fonts().lineHeight / 2);
  Deactivate(dialog);
}

TEST_F(DialogRenderTest, SystemMenuShowsCloseBelowItsBox) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  Activate(dialog);
  win::Scene scene = win::Model::Get().Snapshot();
  ASSERT_NE(scene.Frame(dialog), nullptr);
  SDL_Rect item = gui::MenuItemRect(canvas_.Fonts(), gui::ClientRect(scene, scene.Frame(dialog)->frame));
  Draw(false);
  EXPECT_EQ(Count(item, gui::colour::kSelection), 0);
  Draw(true);
  EXPECT_GT(Count(item, gui::colour::kSelection), item.w * item.h / 2);
  EXPECT_GT(Count(item, gui::colour::kTitleText), 10) << "Close in white";
  // A disabled Close is greyed.
  win::Model::Get().Change([&](win::Windows& w) {
    w.Control(dialog, win::kSystemMenuId)->items[0].submenu[0].attributes |= win::kItemDisabled;
  });
  Draw(true);
  EXPECT_EQ(Count(item, gui::colour::kTitleText), 0);
  EXPECT_GT(Count(item, gui::colour::kShadow), 10);
  Deactivate(dialog);
}

// Message boxes of each icon style, drawn from a hand-made scene.
TEST(BoxIconRender, EachStyleDrawsItsOwnIcon) {
  Canvas canvas;
  canvas.SetUp();
  struct Case {
    std::uint32_t style;
    SDL_Color face;
  };
  const Case cases[] = {
      {win::box::kIconInformation, {0, 0, 0xFF, 0xFF}},
      {win::box::kIconWarning, {0xFF, 0xFF, 0, 0xFF}},
      {win::box::kIconError, {0xFF, 0, 0, 0xFF}},
      {win::box::kIconQuestion, {0, 0x80, 0, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    win::Scene scene;
    scene.screenWidth = 1024;
    scene.screenHeight = 768;
    win::SceneFrame frame;
    frame.frame.handle = 0x100;
    frame.frame.isMessageBox = true;
    frame.frame.boxStyle = c.style;
    frame.frame.frameFlags = win::kFrameTitleBar;
    frame.frame.x = 300, frame.frame.y = 300, frame.frame.cx = 300, frame.frame.cy = 120;
    scene.frames.push_back(frame);
    gui::DrawScreen(canvas.Surface(), scene, {}, canvas.Fonts(), {}, {});
    SDL_Rect client = gui::ClientRect(scene, frame.frame);
    SDL_Rect icon{client.x + 10, client.y + 10, 32, 32};
    EXPECT_GT(canvas.Count(icon, c.face), 150);
    for (const Case& other : cases) {
      if (other.style != c.style) {
        EXPECT_LT(canvas.Count(icon, other.face), 5);
      }
    }
  }
  canvas.TearDown();
}

// The desktop from a hand-made view: an icon with a picture, a folder without one, and an
// opened folder holding the icon.
TEST(DesktopRender, IconsAndFolderWindow) {
  Canvas canvas;
  canvas.SetUp();
  arvos::display::DesktopIcon calendar{7, "OvCalendar", "Calendar", false, {2, 2, {12, 12, 1, 1}}};
  calendar.picture = {32, 32, std::vector<std::uint8_t>(32 * 32, 12)};
  calendar.picture.pixels[0] = 1;  // one dark-blue pixel at the top left
  arvos::display::DesktopIcon folder{8, "DSFolder", "Ovani", true, {}};
  arvos::display::DesktopView view{{folder, calendar}, {{8, "Ovani", {calendar}}}};
  gui::DrawScreen(canvas.Surface(), {}, view, canvas.Fonts(), {}, {});
  // The first cell holds the generic folder (yellow), the second the calendar's own picture.
  SDL_Rect first = gui::DesktopIconCell(0), second = gui::DesktopIconCell(1);
  EXPECT_GT(canvas.Count(first, {0xFF, 0xFF, 0, 0xFF}), 200);
  int px = second.x + (second.w - gui::kIconSize) / 2, py = second.y + 2;
  EXPECT_TRUE(Same(canvas.At(px, py), gui::kStandardColours[1]));
  EXPECT_TRUE(Same(canvas.At(px + 1, py), gui::kStandardColours[12]));
  EXPECT_EQ(canvas.Count({px, py, 32, 32}, gui::kStandardColours[12]), 32 * 32 - 1);
  // The titles are drawn in white beneath the pictures.
  EXPECT_GT(canvas.Count({second.x, py + 34, second.w, canvas.Fonts().lineHeight + 2}, gui::colour::kTitleText), 10);
  // The folder window: its title bar, and the calendar's picture in its first cell.
  SDL_Rect window = gui::FolderRect(0);
  SDL_Rect title = gui::FolderTitleRect(canvas.Fonts(), window);
  EXPECT_TRUE(Same(canvas.At(title.x + title.w / 2, title.y + 1), gui::colour::kInactiveTitle));
  SDL_Rect cell = gui::FolderIconCell(canvas.Fonts(), window, 0);
  EXPECT_EQ(canvas.Count({cell.x + (cell.w - 32) / 2, cell.y + 2, 32, 32}, gui::kStandardColours[12]), 32 * 32 - 1);
  canvas.TearDown();
}

}  // namespace
}  // namespace gui_test
