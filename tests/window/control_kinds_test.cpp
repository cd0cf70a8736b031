// The tables of control kinds: every layer has a row for every kind in its place, templates make
// the kind their class and style name, and each control keeps its own kind's state.
#include <gtest/gtest.h>

#include <variant>

#include "arvos/display/gui/controls.h"
#include "arvos/display/tty_controls.h"
#include "arvos/window/control_kinds.h"
#include "tests/window/window_support.h"

namespace {

namespace win = arvos::window;
namespace gui = arvos::display::gui;
using window_test::WindowTest;

// A row out of its place would give one kind another's keys, pixels or cells; a control kind
// without a look in a display would be invisible there, and one that is no control drawn twice.
TEST(ControlKinds, EveryTableHoldsEachKindsRowInItsPlace) {
  for (std::size_t i = 0; i < win::kWindowKindCount; ++i) {
    auto kind = static_cast<win::WindowKind>(i);
    SCOPED_TRACE("kind " + std::to_string(i));
    EXPECT_EQ(win::BehaviourOf(kind).kind, kind);
    EXPECT_EQ(gui::LookOf(kind).kind, kind);
    EXPECT_EQ(arvos::display::CellsOf(kind).kind, kind);
    bool control = win::BehaviourOf(kind).control;
    EXPECT_EQ(gui::LookOf(kind).draw != nullptr, control);
    EXPECT_EQ(arvos::display::CellsOf(kind).draw != nullptr, control);
    // What a display's click names in a control, only the control's kind can take.
    if (gui::LookOf(kind).hit || arvos::display::CellsOf(kind).hit) {
      EXPECT_TRUE(win::BehaviourOf(kind).click);
    }
  }
}

TEST(ControlKinds, ATemplateMakesTheKindItsClassAndStyleName) {
  struct Case {
    const char* what;
    win::ControlClass controlClass;
    std::uint32_t style;
    win::WindowKind kind;
    win::ControlState state;  // of the state's kind
  };
  const Case cases[] = {
      {"a text", win::ControlClass::kStatic, win::kStaticText | win::kTextWordBreak, win::WindowKind::kStatic,
       win::StaticState{}},
      {"a bitmap", win::ControlClass::kStatic, win::kStaticBitmap, win::WindowKind::kStatic, win::StaticState{}},
      {"an entry field", win::ControlClass::kEntryField, win::kEntryMargin, win::WindowKind::kEntryField,
       win::FieldState{}},
      {"a push button", win::ControlClass::kButton, win::kButtonPush | win::kButtonDefault, win::WindowKind::kButton,
       std::monostate{}},
      {"a check box", win::ControlClass::kButton, win::kButtonAutoCheckBox | win::kStyleTabStop,
       win::WindowKind::kCheckBox, win::CheckState{}},
      {"a button of a style unknown here", win::ControlClass::kButton, 0x0005, win::WindowKind::kButton,
       std::monostate{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win::ControlTemplate t{c.controlClass, 1, "", c.style, 0, 0, 10, 10};
    const win::ControlBehaviour* row = win::BehaviourMadeFrom(t);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(row->state.index(), c.state.index());
  }
}

using ControlKindsTest = WindowTest;

// Only a check box keeps a mark: setting one on a push button or a field fails and leaves
// nothing behind that a later query could read.
TEST_F(ControlKindsTest, OnlyTheCheckBoxKeepsAMark) {
  ASSERT_TRUE(OpenWindowSystem());
  window_test::Script script;
  WindowHandle dialog = window_test::LoadTemplate(window_test::kSmallDialog, script);
  ASSERT_NE(dialog, 0u);
  EXPECT_TRUE(ControlSetCheck(dialog, 12, true));
  EXPECT_TRUE(ControlQueryCheck(dialog, 12));
  for (std::uint32_t id : {1u, 11u, 10u}) {
    SCOPED_TRACE("control " + std::to_string(id));
    EXPECT_FALSE(ControlSetCheck(dialog, id, true));
    EXPECT_FALSE(ControlQueryCheck(dialog, id));
  }
  EXPECT_TRUE(ControlSetCheck(dialog, 12, false));
  EXPECT_FALSE(ControlQueryCheck(dialog, 12));
  WindowDestroy(dialog);
}

}  // namespace
