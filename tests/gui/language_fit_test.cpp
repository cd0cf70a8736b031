// Every text of the installer fits its control in every language, as the displays lay it out:
// in the window at the dialog font (its pixel widths and wrapping, the lines a static control
// shows), and in the terminal at 4 units a column and 8 a row. The template texts, the texts the
// program puts into the status line, the first button and the labels, and the boxes' buttons;
// English first, so that the measure is known to hold what the program has always shown.
#include <string>
#include <vector>

#include "arvos/display/gui/paint.h"
#include "arvos/text/codepage.h"
#include "arvos/window/message_box.h"
#include "arvos/window/model.h"
#include "arvos/window/resource_text.h"
#include "arvos/window/resources.h"
#include "arvos/window/text_layout.h"
#include "installer/common/ids.h"
#include "installer/common/state.h"
#include "installer/resources/resources.h"
#include "tests/gui/gui_support.h"
#include "tests/window/window_support.h"

namespace gui_test {
namespace {

namespace win = arvos::window;
using window_test::Script;
using arvos::window::operator""_cp850;

const char* const kLanguages[] = {"en", "de", "fr"};

// A text the program shows in a control at run time, with the arguments it is given.
struct ShownText {
  std::uint32_t dialog, control;
  std::uint32_t message;  // 0: `arguments[0]` is the text itself
  std::vector<const char*> arguments;
};

const char* const kVersion[] = {"3.0m", "Jan  4 2027", "18:53:20"};

const std::vector<ShownText> kShownTexts = {
    {kInstallerDialogId, kStatusLine, kTextVersionLine, {kVersion[0], kVersion[1], kVersion[2]}},
    {kInstallerDialogId, kStatusLine, kTextCopying, {"A:\\OVANI.DLL", "A:\\OVANI.HLP"}},
    {kInstallerDialogId, kStatusLine, kTextLoading, {"C:\\ARVOS\\DLL\\OVANI.DLL"}},
    {kInstallerDialogId, kStatusLine, kTextRegisteringCalendar, {}},
    {kInstallerDialogId, kStatusLine, kTextPreparingClasses, {}},
    {kInstallerDialogId, kStatusLine, kTextCreatingFolders, {}},
    {kInstallerDialogId, kStatusLine, kTextRegisteringAlarmAndTime, {}},
    {kInstallerDialogId, kStatusLine, kTextRegisteringPlace, {}},
    {kInstallerDialogId, kStatusLine, kTextCreatingPlaces, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusEvents, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusCalendar, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusPerson, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusAddressBook, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusSucceeded, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusWithErrors, {}},
    {kInstallerDialogId, kStatusLine, kTextStatusFailed, {}},
    {kInstallerDialogId, kStatusLine, kTextDeletingAlarm, {}},
    {kInstallerDialogId, kStatusLine, kTextDeletingTemplates, {}},
    {kInstallerDialogId, kStatusLine, kTextDeletingFolders, {}},
    {kInstallerDialogId, kStatusLine, kTextDeletingPlaces, {}},
    {kInstallerDialogId, kStatusLine, kTextDeletingInstallFolder, {}},
    {kInstallerDialogId, kStatusLine, kTextDeregistering, {}},
    {kInstallerDialogId, kStatusLine, kTextUninstalled, {}},
    {kInstallerDialogId, kStatusLine, kTextUninstallIncomplete, {}},
    {kInstallerDialogId, kStatusLine, kTextFilesLeft, {}},
    {kInstallerDialogId, kButtonInstall, kTextButtonInstall, {}},
    {kInstallerDialogId, kButtonInstall, kTextButtonReinstall, {}},
    {kInstallerDialogId, kLabelModule, 0, {kModuleFileName}},
    {kInstallerDialogId, kLabelHelp, 0, {kHelpFileName}},
};

std::string Expanded(const ShownText& shown) {
  if (shown.message == 0) return shown.arguments[0];
  std::string text = win::FindString(0, shown.message).value_or("");
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      auto index = static_cast<std::size_t>(text[++i] - '0');
      out += index < shown.arguments.size() ? shown.arguments[index] : "";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Words(const std::string& text) { return arvos::text::ToUtf8(text); }

// A control's text in the window: a wrapped text in the lines the control shows, no word wider
// than the control (the wrapping would break it); a one-line text, a button's label inside its
// bevel (and the default button's heavier border), a check box's beside its box.
::testing::AssertionResult FitsInTheWindow(const gui::Fonts& fonts, const win::Window& control, const std::string& text) {
  auto wide = [&](const std::string& part, int room) {
    int width = gui::TextWidth(fonts.text, gui::Unmarked(part).text);
    return width <= room ? ::testing::AssertionSuccess()
                         : ::testing::AssertionFailure() << "'" << Words(part) << "' is " << width << " px wide in "
                                                         << room << " px";
  };
  if (control.kind == win::WindowKind::kStatic && (control.style & win::kTextWordBreak)) {
    for (std::size_t at = 0, end; at <= text.size(); at = end + 1) {
      end = std::min(text.find_first_of(" \r\n", at), text.size());
      if (auto fits = wide(text.substr(at, end - at), control.cx); !fits) return fits;
    }
    auto lines = gui::WrapPixels(fonts.text, text, control.cx);
    int spacing = 0;
    int shown = gui::LinesShown(fonts, control.cy, static_cast<int>(lines.size()), &spacing);
    if (static_cast<int>(lines.size()) > shown)
      return ::testing::AssertionFailure() << "'" << Words(text) << "' takes " << lines.size() << " lines, "
                                           << shown << " shown";
    return ::testing::AssertionSuccess();
  }
  if (control.kind == win::WindowKind::kButton) {
    if ((control.style & win::kButtonKindMask) == win::kButtonAutoCheckBox) return wide(text, control.cx - 20);
    return wide(text, control.cx - 4 - (control.style & win::kButtonDefault ? 2 : 0));
  }
  return wide(text, control.cx);
}

// The same in the terminal, whose cells are 4 x 8 units: a wrapped text in the rows its height
// rounds to, a button's label between its two marks, a check box's after "[x] ".
::testing::AssertionResult FitsInTheTerminal(const win::ControlTemplate& control, const std::string& text) {
  int cols = control.cx / 4, rows = std::max(1, (control.cy + 4) / 8);
  auto length = static_cast<int>(gui::Unmarked(text).text.size());
  int room = cols;
  if (control.controlClass == win::ControlClass::kStatic && (control.style & win::kTextWordBreak)) {
    auto lines = win::WrapText(text, static_cast<std::size_t>(cols));
    for (const std::string& line : lines)
      if (line.find(' ') == std::string::npos && static_cast<int>(line.size()) == cols && lines.size() > 1)
        return ::testing::AssertionFailure() << "a word is broken: " << Words(text);
    if (static_cast<int>(lines.size()) <= rows) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << Words(text) << "' takes " << lines.size() << " rows of " << cols
                                         << ", " << rows << " shown";
  }
  if (control.controlClass == win::ControlClass::kButton)
    room = (control.style & win::kButtonKindMask) == win::kButtonAutoCheckBox ? cols - 4 : cols - 2;
  if (length <= room) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << Words(text) << "' is " << length << " cells in " << room;
}

const win::ControlTemplate& TemplateControl(const win::DialogTemplate& dialog, std::uint32_t id) {
  for (std::size_t i = 0; i < dialog.controlCount; ++i)
    if (dialog.controls[i].id == id) return dialog.controls[i];
  throw std::runtime_error("no control " + std::to_string(id));
}

class LanguageFit : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    canvas_.SetUp();
    ASSERT_TRUE(OpenWindowSystem());
    win::Model::Get().Change([&](win::Windows& w) { w.SetUnits(canvas_.Fonts().units); });
  }
  void TearDown() override {
    canvas_.TearDown();
    WindowTest::TearDown();
  }

  // The dialog as the window system makes it in the language: its controls in pixels.
  std::vector<win::Window> Controls(std::uint32_t id) {
    WindowHandle dialog = window_test::LoadDialog(id, script_);
    win::Model::Get().Change([&](win::Windows& w) { w.Find(dialog)->style |= win::kStyleVisible; });
    win::Scene scene = win::Model::Get().Snapshot();
    const win::SceneFrame* frame = scene.Frame(dialog);
    return frame ? frame->controls : std::vector<win::Window>{};
  }

  Canvas canvas_;
  Script script_;
};

TEST_F(LanguageFit, TheDialogsTextsFitTheirControlsInTheWindowAndTheTerminal) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    SetSetting("ARVOS_LANGUAGE", language);
    ASSERT_EQ(win::ProgramLanguage(), language);
    for (std::uint32_t id : {kInstallerDialogId, kProductInfoDialogId}) {
      SCOPED_TRACE("dialog " + std::to_string(id));
      const win::DialogTemplate* dialog = win::FindDialog(0, id);
      ASSERT_NE(dialog, nullptr);
      int checked = 0;
      for (const win::Window& control : Controls(id)) {
        SCOPED_TRACE("control " + std::to_string(control.id));
        bool text = control.kind == win::WindowKind::kStatic || control.kind == win::WindowKind::kButton;
        if (!text || control.text.empty()) continue;
        EXPECT_TRUE(FitsInTheWindow(canvas_.Fonts(), control, control.text));
        EXPECT_TRUE(FitsInTheTerminal(TemplateControl(*dialog, control.id), control.text));
        ++checked;
      }
      EXPECT_GE(checked, 3) << "the dialog's texts were measured";
      // The title, its "%0" the product's name, beside the system menu's box and the program's
      // icon, each no wider than the bar is high; in the terminal after "[-]" and a blank each
      // side, with room left for the busy mark.
      std::string title = Expanded({id, 0, 0, {dialog->title}});
      title = title.replace(title.find("%0") == std::string::npos ? title.size() : title.find("%0"),
                            title.find("%0") == std::string::npos ? 0 : 2, "Ovani");
      int bar = canvas_.Fonts().lineHeight + 4;
      EXPECT_LE(gui::TextWidth(canvas_.Fonts().bold, title), canvas_.Fonts().units.X(dialog->cx) - 2 * bar - 12)
          << Words(title);
      EXPECT_LE(static_cast<int>(title.size()) + 2, dialog->cx / 4 - 13) << Words(title);
    }
  }
}

TEST_F(LanguageFit, TheTextsTheProgramShowsInTheDialogFitTheirControls) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    SetSetting("ARVOS_LANGUAGE", language);
    std::vector<win::Window> controls = Controls(kInstallerDialogId);
    const win::DialogTemplate* dialog = win::FindDialog(0, kInstallerDialogId);
    for (const ShownText& shown : kShownTexts) {
      std::string text = Expanded(shown);
      SCOPED_TRACE(Words(text));
      ASSERT_FALSE(text.empty());
      auto control = std::find_if(controls.begin(), controls.end(), [&](const win::Window& c) { return c.id == shown.control; });
      ASSERT_NE(control, controls.end());
      EXPECT_TRUE(FitsInTheWindow(canvas_.Fonts(), *control, text));
      EXPECT_TRUE(FitsInTheTerminal(TemplateControl(*dialog, shown.control), text));
    }
  }
}

// The measure is no formality: a German Cancel on the English button, 40 units wide, would be
// cut in both displays, and a prompt of five rows in the English prompt's four.
TEST_F(LanguageFit, TheMeasureFindsATextThatWouldBeCut) {
  SetSetting("ARVOS_LANGUAGE", "en");
  std::vector<win::Window> controls = Controls(kInstallerDialogId);
  const win::DialogTemplate* english = win::FindDialog(0, kInstallerDialogId);
  auto cancel = std::find_if(controls.begin(), controls.end(), [](const win::Window& c) { return c.id == kButtonCancel; });
  ASSERT_NE(cancel, controls.end());
  EXPECT_FALSE(FitsInTheWindow(canvas_.Fonts(), *cancel, "~Abbrechen und schließen"_cp850));
  EXPECT_FALSE(FitsInTheTerminal(TemplateControl(*english, kButtonCancel), "~Abbrechen"));
  std::string longPrompt(4 * 44, 'x');
  for (std::size_t i = 5; i < longPrompt.size(); i += 6) longPrompt[i] = ' ';
  EXPECT_FALSE(FitsInTheTerminal(TemplateControl(*english, kPromptText), longPrompt));
}

// A box's buttons are 40 x 12 units, the default one with its heavier border.
TEST_F(LanguageFit, TheBoxButtonsWordsFitTheirButtons) {
  win::Window button;
  button.kind = win::WindowKind::kButton;
  button.style = win::kButtonPush | win::kButtonDefault;
  button.cx = canvas_.Fonts().units.X(40);
  button.cy = canvas_.Fonts().units.Y(12);
  win::ControlTemplate cells{win::ControlClass::kButton, 0, "", win::kButtonPush, 0, 0, 40, 12};
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    for (std::uint32_t style : {win::box::kOk, win::box::kEnter, win::box::kYesNo})
      for (const win::BoxButton& b : win::BoxButtons(style)) {
        std::string text = win::BoxButtonText(b, language);
        EXPECT_TRUE(FitsInTheWindow(canvas_.Fonts(), button, text));
        EXPECT_TRUE(FitsInTheTerminal(cells, text));
      }
  }
}

}  // namespace
}  // namespace gui_test
