// The renderer's pixels, read back: the logo at its stored size, controls where the dialog-unit
// mapping puts them, greyed buttons, the boxes' icons and the desktop.
#include <algorithm>
#include <functional>
#include <set>

#include "arvos/window/message_box.h"
#include "arvos/window/resources.h"
#include "installer/common/ids.h"
#include "installer/resources/resources.h"
#include "arvos/display/gui/damage.h"
#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/refusal.h"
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

  void Draw(bool menuOpen = false) { DrawIn(win::Model::Get().Snapshot(), nullptr, menuOpen); }
  // The screen of a scene, or only its part within `area`.
  void DrawIn(const win::Scene& scene, const SDL_Rect* area, bool menuOpen = false) {
    gui::Images images{[this](std::uint32_t handle) { return Decoded(handle); }, nullptr};
    gui::ScreenState state;
    state.menuOpen = menuOpen;
    gui::DrawScreen(canvas_.Surface(), scene, {}, canvas_.Fonts(), images, state, area);
  }
  std::vector<std::uint32_t> Pixels() const {
    const SDL_Surface* s = canvas_.Surface();
    const auto* first = static_cast<const std::uint32_t*>(s->pixels);
    return {first, first + s->h * (s->pitch / 4)};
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
      // Sunken, as a margin around the field (whose whole rectangle is white, its text's): dark
      // grey along the top left, white at the bottom right corner.
      ASSERT_TRUE(c.style & win::kEntryMargin);
      const int m = gui::kFieldMargin;
      SDL_Rect f{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
      EXPECT_TRUE(Same(At(f.x, f.y), gui::colour::kShadow)) << Name(At(f.x, f.y));
      EXPECT_TRUE(Same(At(f.x + f.w - 1, f.y + f.h - 1), gui::colour::kLight));
      EXPECT_TRUE(Same(At(f.x - 1, f.y - 1), gui::colour::kFace));
      EXPECT_EQ(Count(r, gui::colour::kField), r.w * r.h);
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
  win::Window field;
  field.style = ControlOf(t, kFieldModuleDir).style;
  SDL_Rect inside = gui::FieldTextRect(r, field);
  int caretX = inside.x + gui::TextWidth(canvas_.Fonts().text, "C:\\SOMEWHERE");
  EXPECT_GE(Count({caretX, inside.y, 1, inside.h}, gui::colour::kText), canvas_.Fonts().lineHeight / 2);
  Deactivate(dialog);
}

// The pixels a text changes, drawn alone on a surface of the background's colour: what a control
// on that background must show of it when nothing of it is cut.
int InkOf(const gui::Fonts& fonts, const std::string& text, SDL_Color background) {
  SDL_Surface* alone = SDL_CreateRGBSurfaceWithFormat(0, 1024, 64, 32, SDL_PIXELFORMAT_RGB888);
  gui::Fill(alone, {0, 0, 1024, 64}, background);
  gui::DrawText(alone, fonts.text, 0, 8, text, gui::colour::kText, false);
  int n = 0;
  for (int y = 0; y < alone->h; ++y)
    for (int x = 0; x < alone->w; ++x) {
      SDL_Color c{};
      SDL_GetRGB(static_cast<const std::uint32_t*>(alone->pixels)[y * (alone->pitch / 4) + x], alone->format, &c.r, &c.g,
                 &c.b);
      n += !Same(c, background);
    }
  SDL_FreeSurface(alone);
  return n;
}

// The pixels of a rectangle of the canvas that are not the background's colour.
int InkIn(const Canvas& canvas, const SDL_Rect& r, SDL_Color background) {
  return r.w * r.h - canvas.Count(r, background);
}

// A field that refused a key flashes over its own rectangle, its sunken frame with it: its white
// inside turns black, nothing around it changes, and turned over again it is as it was drawn.
TEST_F(DialogRenderTest, RefusedFieldFlashesItsOwnRectangle) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  {
    const SDL_Rect none = gui::RefusedFieldRect(win::Model::Get().Snapshot());
    EXPECT_TRUE(SDL_RectEmpty(&none)) << "no field refused yet";
  }
  win::Model::Get().Change([&](win::Windows& w) { w.Refuse(w.Control(dialog, kFieldModuleDir)->handle); });
  win::Window field;
  field.style = ControlOf(t, kFieldModuleDir).style;
  const SDL_Rect expected = gui::FieldFrameRect(Expected(t, ControlOf(t, kFieldModuleDir)), field);
  const win::Scene scene = win::Model::Get().Snapshot();
  const SDL_Rect flashed = gui::RefusedFieldRect(scene);
  EXPECT_TRUE(SDL_RectEquals(&flashed, &expected));
  DrawIn(scene, nullptr);
  const std::vector<std::uint32_t> drawn = Pixels();
  const SDL_Rect inside = gui::FieldTextRect(Expected(t, ControlOf(t, kFieldModuleDir)), field);
  const int white = Count(inside, gui::colour::kField);
  ASSERT_GT(white, inside.w * inside.h / 2) << "the field is drawn white inside";
  gui::TurnOver(canvas_.Surface(), flashed);
  EXPECT_EQ(Count(inside, SDL_Color{0, 0, 0, 0xFF}), white);
  const std::vector<std::uint32_t> turned = Pixels();
  const int pitch = canvas_.Surface()->pitch / 4;
  std::size_t outside = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    SDL_Point p{static_cast<int>(i) % pitch, static_cast<int>(i) / pitch};
    if (!SDL_PointInRect(&p, &flashed)) outside += drawn[i] != turned[i];
  }
  EXPECT_EQ(outside, 0u) << "pixels outside the field changed";
  gui::TurnOver(canvas_.Surface(), flashed);
  EXPECT_TRUE(Pixels() == drawn);
}

TEST_F(DialogRenderTest, FieldShowsDescendersAndUnderscoresInFull) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  SDL_Rect r = Expected(t, ControlOf(t, kFieldModuleDir));
  for (const char* text : {"_", "g", "y", "p", "C:\\MY_APPS", "_gyp"}) {
    SCOPED_TRACE(text);
    win::Model::Get().Change([&](win::Windows& w) { w.Control(dialog, kFieldModuleDir)->text = text; });
    Draw();
    int whole = InkOf(canvas_.Fonts(), text, gui::colour::kField);
    ASSERT_GT(whole, 0);
    int shown = InkIn(canvas_, r, gui::colour::kField);
    ASSERT_GT(shown, 0) << "the typed text is drawn in the field";
    EXPECT_EQ(shown, whole) << "every pixel of the text, none cut at the field's edges";
  }
}

// The longest texts of the installer's and the uninstall's status line, two lines each, show
// both lines whole in its 15 units.
TEST_F(DialogRenderTest, StatusLineShowsBothLinesOfItsLongestTexts) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  SDL_Rect r = Expected(t, ControlOf(t, kStatusLine));
  const char* const texts[] = {
      "Deleting Calendar, Event, Place, Address Book, and Person templates...",
      "Copying C:\\INSTALL\\OVANI\\OVANI.DLL and C:\\INSTALL\\OVANI\\OVANI.HLP...",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto lines = gui::WrapPixels(canvas_.Fonts().text, text, r.w);
    ASSERT_EQ(lines.size(), 2u) << "a text of two lines";
    win::Model::Get().Change([&](win::Windows& w) { w.Control(dialog, kStatusLine)->text = text; });
    Draw();
    const SDL_Color face = gui::colour::kFace;
    int first = InkOf(canvas_.Fonts(), lines[0], face), second = InkOf(canvas_.Fonts(), lines[1], face);
    // The first line's ink lies in the upper half, the second's below it, and all of it is shown.
    SDL_Rect top{r.x, r.y, r.w, r.h / 2}, bottom{r.x, r.y + r.h / 2, r.w, r.h - r.h / 2};
    EXPECT_GT(InkIn(canvas_, top, face), first / 2) << "the first line is drawn";
    EXPECT_GT(InkIn(canvas_, bottom, face), second / 2) << "the second line is drawn";
    EXPECT_EQ(InkIn(canvas_, r, face), first + second) << "both lines whole";
  }
}

TEST_F(DialogRenderTest, DisabledButtonShowsNoFocusMark) {
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  WindowHandle dialog = Show(t.id);
  Activate(dialog);
  SDL_Rect r = Expected(t, ControlOf(t, kButtonInstall));
  // The mark's row, inside the bevel: dots of black every other pixel.
  SDL_Rect markRow{r.x + 6, r.y + 5, r.w - 12, 1};
  auto focusInstall = [&](bool disabled) {
    win::Model::Get().Change([&](win::Windows& w) {
      win::Window* install = w.Control(dialog, kButtonInstall);
      w.Find(dialog)->focus = install->handle;
      if (disabled) install->style |= win::kStyleDisabled;
      else install->style &= ~win::kStyleDisabled;
    });
    Draw();
  };
  focusInstall(false);
  EXPECT_GT(Count(markRow, gui::colour::kText), markRow.w / 3) << "the focused button shows the mark";
  focusInstall(true);
  EXPECT_EQ(Count(markRow, gui::colour::kText), 0) << "a disabled button shows none";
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

// One change to the model at a time, each redrawn as a frame of the window redraws it: only the
// places that changed are drawn again. Every pixel outside the changed place keeps its colour,
// pixels inside it change, and the screen so drawn is exactly the one drawn whole, also where
// another window lies above the change.
TEST_F(DialogRenderTest, ChangeRedrawsItsPlaceAloneAndMatchesAWholeRedraw) {
  struct Case {
    const char* what;
    std::uint32_t control;  // whose place may change; 0: the installer dialog's whole frame, or its menu
    bool windowAbove;       // the product information window covers the control's right half
    std::function<void(win::Windows&, WindowHandle dialog)> change;
    bool menuOpen = false;  // the system menu is open before and after, and is the place that changes
  };
  const Case cases[] = {
      {"the status line's text", kStatusLine, false,
       [](win::Windows& w, WindowHandle d) { w.Control(d, kStatusLine)->text = "Copying C:\\OVANI\\OVANI.DLL..."; }},
      {"the check box ticked", kFieldUseLibraryPath, false,
       [](win::Windows& w, WindowHandle d) { w.Control(d, kFieldUseLibraryPath)->checked ^= true; }},
      {"a key typed into the focused field", kFieldModuleDir, false,
       [](win::Windows& w, WindowHandle d) {
         win::Window* field = w.Control(d, kFieldModuleDir);
         field->text += "X";
         field->caret = field->anchor = field->text.size();
       }},
      {"the status line under another window", kStatusLine, true,
       [](win::Windows& w, WindowHandle d) { w.Control(d, kStatusLine)->text = "Creating folders..."; }},
      {"the focus moved to the install button", 0, false,
       [](win::Windows& w, WindowHandle d) { w.Find(d)->focus = w.Control(d, kButtonInstall)->handle; }},
      {"the open menu's Close disabled", 0, false,
       [](win::Windows& w, WindowHandle d) {
         w.Control(d, win::kSystemMenuId)->items[0].submenu[0].attributes |= win::kItemDisabled;
       },
       true},
  };
  const win::DialogTemplate& t = TemplateOf(window_test::kInstallerDialog);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowHandle dialog = Show(t.id);
    Activate(dialog);
    win::Model::Get().Change([&](win::Windows& w) {
      w.Find(dialog)->focus = w.Control(dialog, kFieldModuleDir)->handle;
      w.Control(dialog, kStatusLine)->text = "Ready.";
    });
    win::Scene scene = win::Model::Get().Snapshot();
    SDL_Rect client = gui::ClientRect(scene, scene.Frame(dialog)->frame);
    SDL_Rect place = gui::OuterRect(canvas_.Fonts(), client, scene.Frame(dialog)->frame);
    WindowHandle above = 0;
    if (c.menuOpen) place = gui::MenuRect(canvas_.Fonts(), client);
    if (c.control != 0) {
      const win::Window& control = *scene.Control(dialog, win::Model::Get().Read([&](const win::Windows& w) {
        return w.Control(dialog, c.control)->handle;
      }));
      SDL_Rect drawn = gui::DrawnRect(gui::ControlRect(client, scene.Frame(dialog)->frame, control), control);
      SDL_IntersectRect(&drawn, &client, &place);
    }
    if (c.windowAbove) {
      above = Show(window_test::kProductInfoDialog);
      win::Model::Get().Change([&](win::Windows& w) {
        win::Window* frame = w.Find(above);
        frame->x = place.x + place.w / 2;
        frame->y = 768 - (place.y + place.h) - 10;
        w.Raise(*frame);
      });
    }
    win::Scene before = win::Model::Get().Snapshot();
    DrawIn(before, nullptr, c.menuOpen);
    std::vector<std::uint32_t> old = Pixels();
    win::Model::Get().Change([&](win::Windows& w) { c.change(w, dialog); });
    win::Scene after = win::Model::Get().Snapshot();

    gui::Damage damage = gui::SceneDamage(before, after, canvas_.Fonts(), c.menuOpen, c.menuOpen);
    ASSERT_FALSE(damage.whole);
    ASSERT_FALSE(damage.rects.empty());
    // As a frame of the window draws them: the rectangles merged where they meet.
    std::vector<SDL_Rect> areas = damage.rects;
    gui::Coalesce(&areas, 8);
    for (const SDL_Rect& area : areas) DrawIn(after, &area, c.menuOpen);
    std::vector<std::uint32_t> partial = Pixels();
    DrawIn(after, nullptr, c.menuOpen);
    std::vector<std::uint32_t> whole = Pixels();

    const int pitch = canvas_.Surface()->pitch / 4;
    int outside = 0, inside = 0, stale = 0;
    for (int y = 0; y < Canvas::kHeight; ++y)
      for (int x = 0; x < Canvas::kWidth; ++x) {
        std::size_t i = static_cast<std::size_t>(y * pitch + x);
        stale += partial[i] != whole[i];
        if (partial[i] == old[i]) continue;
        if (gui::Holds(place, x, y)) ++inside;
        else ++outside;
      }
    EXPECT_EQ(stale, 0) << "pixels that differ from a whole redraw";
    EXPECT_EQ(outside, 0) << "pixels changed outside the changed place";
    EXPECT_GT(inside, 0) << "the changed place shows the change";
    win::Model::Get().Change([&](win::Windows& w) {
      if (above) w.Remove(above);
    });
    Deactivate(dialog);
    win::Model::Get().Change([&](win::Windows& w) { w.Remove(dialog); });
  }
}

// A scene drawn again unchanged redraws nothing; a window that goes leaves its place to redraw;
// a screen of another size is redrawn whole.
TEST_F(DialogRenderTest, DamageOfScenesThatDifferInNothingOrInWholeWindows) {
  WindowHandle dialog = Show(window_test::kInstallerDialog);
  win::Scene shown = win::Model::Get().Snapshot();
  EXPECT_TRUE(gui::SceneDamage(shown, shown, canvas_.Fonts(), false, false).Empty());
  EXPECT_TRUE(gui::SceneDamage(shown, shown, canvas_.Fonts(), true, true).Empty()) << "an open menu alone";
  win::Scene gone = shown;
  gone.frames.clear();
  const win::Window& frame = shown.Frame(dialog)->frame;
  SDL_Rect place = gui::OuterRect(canvas_.Fonts(), gui::ClientRect(shown, frame), frame);
  gui::Damage damage = gui::SceneDamage(shown, gone, canvas_.Fonts(), false, false);
  ASSERT_EQ(damage.rects.size(), 1u);
  EXPECT_TRUE(SDL_RectEquals(&damage.rects[0], &place));
  win::Scene resized = shown;
  resized.screenWidth = 800;
  EXPECT_TRUE(gui::SceneDamage(shown, resized, canvas_.Fonts(), false, false).whole);
}

// Every text of the program's string table in every language but the buttons' names, and the
// longest prompts its code words itself, as the prompt of a message box laid out for it: each of
// its lines is drawn whole.
TEST(BoxTextRender, EveryPromptShowsAllItsLines) {
  Canvas canvas;
  canvas.SetUp();
  const gui::Fonts& fonts = canvas.Fonts();
  std::vector<std::string> texts = {
      "Unable to register Address Book and Person class.  Continue?",
      "These files were not deleted:\r\rC:\\OVANI\\DLL\\OVANI.DLL\rC:\\OVANI\\HELP\\OVANI.HLP",
  };
  auto prompts = [&](const win::StringResource* strings, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (*strings[i].text && strings[i].id != kTextButtonInstall && strings[i].id != kTextButtonReinstall)
        texts.push_back(strings[i].text);
  };
  prompts(ProgramResources.strings, ProgramResources.stringCount);
  for (std::size_t i = 0; i < ProgramResources.languageCount; ++i)
    prompts(ProgramResources.languages[i]->strings, ProgramResources.languages[i]->stringCount);
  auto px = [&](int units) { return static_cast<int>(std::lround(units * fonts.units.charWidth / 4)); };
  auto py = [&](int units) { return static_cast<int>(std::lround(units * fonts.units.charHeight / 8)); };
  for (std::uint32_t style : {win::box::kIconInformation, win::box::kIconNone}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      win::BoxLayout layout = win::LayOutBox(text, "Ovani", style);
      win::Scene scene;
      scene.screenWidth = 1024;
      scene.screenHeight = 768;
      win::SceneFrame frame;
      frame.frame.handle = 0x100;
      frame.frame.isMessageBox = true;
      frame.frame.boxStyle = style;
      frame.frame.frameFlags = win::kFrameTitleBar;
      frame.frame.cx = px(layout.cx), frame.frame.cy = py(layout.cy);
      frame.frame.x = (1024 - frame.frame.cx) / 2, frame.frame.y = (768 - frame.frame.cy) / 2;
      win::Window prompt;
      prompt.handle = 0x101;
      prompt.kind = win::WindowKind::kStatic;
      prompt.style = win::kStaticText | win::kTextWordBreak | win::kStyleVisible;
      prompt.text = text;
      prompt.x = px(layout.textX), prompt.y = py(layout.textY), prompt.cx = px(layout.textCx), prompt.cy = py(layout.textCy);
      frame.controls.push_back(prompt);
      scene.frames.push_back(frame);
      gui::DrawScreen(canvas.Surface(), scene, {}, fonts, {}, {});
      SDL_Rect r = gui::ControlRect(gui::ClientRect(scene, frame.frame), frame.frame, prompt);
      int whole = 0;
      for (const std::string& line : gui::WrapPixels(fonts.text, text, r.w)) whole += InkOf(fonts, line, gui::colour::kFace);
      ASSERT_GT(whole, 0);
      EXPECT_EQ(InkIn(canvas, r, gui::colour::kFace), whole) << "every line of the prompt, whole";
    }
  }
  canvas.TearDown();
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
  arvos::display::DesktopIcon calendar{7, "OvCalendar", "Calendar", false, {2, 2, {12, 12, 1, 1}}, false, true, {}};
  calendar.picture = {32, 32, std::vector<std::uint8_t>(32 * 32, 12)};
  calendar.picture.pixels[0] = 1;  // one dark-blue pixel at the top left
  arvos::display::DesktopIcon folder{8, "DSFolder", "Ovani", true, {}, false, true, {}};
  arvos::display::DesktopView view{{folder, calendar}, {{8, "Ovani", {calendar}, {}}}};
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

// An object whose class is gone shows neither its own picture nor the generic object's, whatever
// its view carries; the selected icon's title is drawn on the selection's colour.
TEST(DesktopRender, UnregisteredIconAndSelection) {
  Canvas canvas;
  canvas.SetUp();
  arvos::display::DesktopIcon plain{7, "OvEvent", "Lunch", false, {}, false, true, {}};
  arvos::display::DesktopIcon gone = plain;
  gone.handle = 8;
  gone.registered = false;
  gone.picture = {32, 32, std::vector<std::uint8_t>(32 * 32, 12)};
  arvos::display::DesktopView view{{plain, gone}, {}};
  gui::ScreenState state;
  state.selected = 8;
  gui::DrawScreen(canvas.Surface(), {}, view, canvas.Fonts(), {}, state);
  auto picture = [](int index) {
    SDL_Rect cell = gui::DesktopIconCell(index);
    return SDL_Rect{cell.x + (cell.w - gui::kIconSize) / 2, cell.y + 2, gui::kIconSize, gui::kIconSize};
  };
  EXPECT_EQ(canvas.Count(picture(1), gui::kStandardColours[12]), 0) << "the picture of a class that is gone";
  EXPECT_GT(canvas.Count(picture(1), gui::colour::kFace), 200) << "the grey page";
  EXPECT_GT(canvas.Count(picture(1), gui::colour::kDark), 40) << "its question mark";
  EXPECT_GT(canvas.Count(picture(0), gui::colour::kLight), 200) << "the generic object's white page";
  EXPECT_LT(canvas.Count(picture(1), gui::colour::kLight), 40);
  SDL_Rect titles[2];
  for (int i = 0; i < 2; ++i) {
    SDL_Rect cell = gui::DesktopIconCell(i);
    titles[i] = {cell.x, cell.y + gui::kIconTitleTop, cell.w, canvas.Fonts().lineHeight};
  }
  EXPECT_GT(canvas.Count(titles[1], gui::colour::kSelection), 50) << "the selected title";
  EXPECT_EQ(canvas.Count(titles[0], gui::colour::kSelection), 0);
  canvas.TearDown();
}

// The desktop changing under the installer dialog, as an installation changes it: an icon that
// comes, a folder that opens, a folder whose items change and one that scrolls. Only their places
// are drawn again, the dialog above them stays whole, and the screen is the one drawn whole.
TEST(DesktopRender, ChangedIconsAndFoldersRedrawTheirPlacesAlone) {
  Canvas canvas;
  canvas.SetUp();
  const gui::Fonts& fonts = canvas.Fonts();
  auto icon = [](std::uint32_t handle, const char* title, std::uint8_t colour) {
    arvos::display::DesktopIcon item{handle, "OvEvent", title, false, {}, false, true, {}};
    item.picture = {32, 32, std::vector<std::uint8_t>(32 * 32, colour)};
    return item;
  };
  arvos::display::OpenFolder templates{9, "Event Templates", {}, {}};
  for (std::uint32_t i = 0; i < 16; ++i) templates.items.push_back(icon(100 + i, "Meeting", 12));
  arvos::display::DesktopView first{{icon(7, "Calendar", 12)}, {templates}};
  struct Case {
    const char* what;
    std::function<void(arvos::display::DesktopView*, gui::ScreenState*)> change;
    bool desktopKeys = false;  // the desktop has the keys before the change
  };
  const Case cases[] = {
      {"an icon came", [&](auto* view, auto*) { view->icons.push_back(icon(8, "Ovani", 10)); }},
      {"a folder opened", [&](auto* view, auto*) { view->folders.push_back({8, "Ovani", {icon(11, "Help", 9)}, {}}); }},
      {"a folder's item changed", [&](auto* view, auto*) { view->folders[0].items[0].title = "Lunch"; }},
      {"a folder scrolled", [&](auto*, auto* state) { state->folderRows[9] = 1; }},
      {"a folder moved", [&](auto* view, auto*) { view->folders[0].window = {true, 480, 420, 420, 300}; }},
      {"a folder sized", [&](auto* view, auto*) { view->folders[0].window = {true, 140, 48, 300, 200}; }},
      {"an icon placed", [&](auto* view, auto*) { view->icons[0].place = {true, 860, 600, 0, 0}; }},
      {"an icon selected", [&](auto*, auto* state) { state->selected = 7; }},
      {"a folder's item selected", [&](auto*, auto* state) { state->selected = 101; }},
      {"an icon dragged", [&](auto*, auto* state) { state->dragged = {7, 820, 560}; }},
      {"the icon menu opened", [&](auto*, auto* state) { state->iconMenu = {7, 860, 40}; }},
      {"the desktop took the keys", [&](auto*, auto* state) { state->desktopActive = true; }},
      {"a folder opened in front of the active one",
       [&](auto* view, auto*) { view->folders.push_back({8, "Ovani", {icon(11, "Help", 9)}, {}}); }, true},
      {"the front folder closed", [&](auto* view, auto*) { view->folders.pop_back(); }, true},
  };
  // A frame above the desktop's places, as the installer dialog lies above the folders.
  arvos::window::Scene scene;
  scene.screenWidth = 1024;
  scene.screenHeight = 768;
  arvos::window::SceneFrame frame;
  frame.frame.handle = 0x100;
  frame.frame.style = arvos::window::kStyleVisible;
  frame.frame.frameFlags = arvos::window::kFrameTitleBar;
  frame.frame.x = 300, frame.frame.y = 300, frame.frame.cx = 400, frame.frame.cy = 200;
  scene.frames.push_back(frame);
  SDL_Rect dialog = gui::OuterRect(fonts, gui::ClientRect(scene, frame.frame), frame.frame);
  auto pixels = [&] {
    const auto* top = static_cast<const std::uint32_t*>(canvas.Surface()->pixels);
    return std::vector<std::uint32_t>(top, top + canvas.Surface()->h * (canvas.Surface()->pitch / 4));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arvos::display::DesktopView view = first;
    if (c.desktopKeys) view.folders.push_back({10, "Places", {icon(12, "Home", 9)}, {}});
    gui::ScreenState state;
    state.desktopActive = c.desktopKeys;
    gui::DrawScreen(canvas.Surface(), scene, view, fonts, {}, state);
    std::vector<std::uint32_t> old = pixels();
    arvos::display::DesktopView next = view;
    gui::ScreenState nextState = state;
    c.change(&next, &nextState);
    gui::Damage damage;
    gui::DesktopDamage(view, next, state, nextState, fonts, 1024, 768, &damage);
    ASSERT_FALSE(damage.rects.empty());
    for (const SDL_Rect& area : damage.rects) gui::DrawScreen(canvas.Surface(), scene, next, fonts, {}, nextState, &area);
    std::vector<std::uint32_t> partial = pixels();
    gui::DrawScreen(canvas.Surface(), scene, next, fonts, {}, nextState);
    std::vector<std::uint32_t> whole = pixels();
    const int pitch = canvas.Surface()->pitch / 4;
    int stale = 0, changed = 0, inDialog = 0;
    for (int y = 0; y < Canvas::kHeight; ++y)
      for (int x = 0; x < Canvas::kWidth; ++x) {
        std::size_t i = static_cast<std::size_t>(y * pitch + x);
        stale += partial[i] != whole[i];
        changed += partial[i] != old[i];
        inDialog += partial[i] != old[i] && gui::Holds(dialog, x, y);
      }
    EXPECT_EQ(stale, 0) << "pixels that differ from a whole redraw";
    EXPECT_GT(changed, 0);
    EXPECT_EQ(inDialog, 0) << "the dialog above changed";
  }
  canvas.TearDown();
}

// Merged rectangles still cover every rectangle given: one dropped would leave stale pixels.
TEST(DamageMerge, CoversEveryRectangleInFewer) {
  struct Case {
    const char* what;
    std::vector<SDL_Rect> rects;
    std::size_t most;
    std::size_t left;  // how many remain
  };
  const Case cases[] = {
      {"apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, 8, 2},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 8, 1},
      {"touching", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 8, 1},
      {"a chain merged through a later one", {{0, 0, 10, 10}, {40, 0, 10, 10}, {8, 0, 34, 4}}, 8, 1},
      {"more than allowed", {{0, 0, 2, 2}, {10, 10, 2, 2}, {20, 20, 2, 2}, {30, 30, 2, 2}}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SDL_Rect> merged = c.rects;
    gui::Coalesce(&merged, c.most);
    EXPECT_EQ(merged.size(), c.left);
    for (const SDL_Rect& r : c.rects) {
      bool covered = false;
      for (const SDL_Rect& m : merged) {
        SDL_Rect both;
        covered = covered || (SDL_IntersectRect(&r, &m, &both) && SDL_RectEquals(&both, &r));
      }
      EXPECT_TRUE(covered) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
  }
}

// A folder of more items than its window holds: every item is reached by scrolling it a row at a
// time, as the wheel, the arrows and the keys do; titles of three lines stay in their own cell.
TEST(DesktopRender, FolderScrollsToEveryItemAndKeepsTitlesInTheirCells) {
  Canvas canvas;
  canvas.SetUp();
  const gui::Fonts& fonts = canvas.Fonts();
  arvos::display::OpenFolder folder{8, "Event Templates", {}, {}};
  for (std::uint32_t i = 0; i < 16; ++i) {
    arvos::display::DesktopIcon item{100 + i, "OvEvent", i % 2 ? "To-do (Medium-high Priority)" : "Medical\r\nAppointment",
                                     false, {}, false, true, {}};
    item.picture = {32, 32, std::vector<std::uint8_t>(32 * 32, 12)};
    folder.items.push_back(item);
  }
  arvos::display::DesktopView view{{}, {folder}};
  SDL_Rect window = gui::FolderRect(0), inside = gui::FolderInside(fonts, window);
  SDL_Color red = gui::kStandardColours[12];
  auto pictureOf = [&](const SDL_Rect& cell) { return SDL_Rect{cell.x + (cell.w - 32) / 2, cell.y + 2, 32, 32}; };
  auto wholly = [&](const SDL_Rect& r) {
    return r.x >= inside.x && r.y >= inside.y && r.x + r.w <= inside.x + inside.w && r.y + r.h <= inside.y + inside.h;
  };
  int last = gui::FolderLastFirstRow(fonts, window, folder.items.size());
  ASSERT_GT(last, 0) << "the folder holds more rows than its window shows";
  ASSERT_EQ(gui::ClampFolderRow(fonts, window, folder.items.size(), last + 5), last);
  std::set<std::size_t> seen;
  for (int row = 0, previous = -1; row != previous; previous = row,
           row = gui::ClampFolderRow(fonts, window, folder.items.size(), row + 1)) {
    SCOPED_TRACE("first row " + std::to_string(row));
    gui::ScreenState state;
    state.folderRows[folder.handle] = row;
    gui::DrawScreen(canvas.Surface(), {}, view, fonts, {}, state);
    int wholeCells = 0;
    for (std::size_t i = 0; i < folder.items.size(); ++i) {
      SDL_Rect cell = gui::FolderIconCell(fonts, window, static_cast<int>(i), row);
      if (!wholly(cell)) continue;
      ++wholeCells;
      seen.insert(i);
      EXPECT_EQ(canvas.Count(pictureOf(cell), red), 32 * 32) << "item " << i << "'s picture";
      // The title's three lines are drawn beneath the picture, and nothing of it at the cell's
      // last rows, where it would run into the next row.
      auto lines = gui::WrapPixels(fonts.text, folder.items[i].title, cell.w - 4);
      ASSERT_LE(lines.size(), 3u);
      int lineTop = cell.y + gui::kIconTitleTop + static_cast<int>(lines.size() - 1) * fonts.lineHeight;
      EXPECT_GT(canvas.Count({cell.x, lineTop, cell.w, fonts.lineHeight}, gui::colour::kText), 10)
          << "item " << i << "'s last title line";
      EXPECT_EQ(canvas.Count({cell.x, cell.y + cell.h - 3, cell.w, 3}, gui::colour::kText), 0) << "item " << i;
    }
    EXPECT_GT(wholeCells, 0);
    // A picture is drawn only where an item's cell lies, cut at the white area's sunken edge.
    SDL_Rect cells{inside.x + 2, inside.y + 2, inside.w - 4, inside.h - 4};
    int redPixels = 0;
    for (std::size_t i = 0; i < folder.items.size(); ++i) {
      SDL_Rect cell = gui::FolderIconCell(fonts, window, static_cast<int>(i), row), picture = pictureOf(cell), shown;
      if (SDL_IntersectRect(&picture, &cells, &shown)) redPixels += shown.w * shown.h;
    }
    EXPECT_EQ(canvas.Count(inside, red), redPixels);
  }
  EXPECT_EQ(seen.size(), folder.items.size()) << "every item was shown whole at some scroll position";
  canvas.TearDown();
}

}  // namespace
}  // namespace gui_test
