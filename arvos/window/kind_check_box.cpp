// The check box: a press turns its mark over; a program sets and reads the mark.
#include "arvos/window/control_access.h"
#include "arvos/window/control_kinds.h"
#include "arvos/window/dialog.h"

namespace arvos::window {
namespace {

InputAction Toggle(Window& frame, Window& box) {
  bool& checked = box.KindState<CheckState>()->checked;
  checked = !checked;
  frame.focus = box.handle;
  return {0, false, InputEffect::Of(checked ? InputEffect::Kind::kChecked : InputEffect::Kind::kUnchecked, 0, box.id)};
}

}  // namespace

extern constinit const ControlBehaviour kCheckBoxBehaviour{
    .kind = WindowKind::kCheckBox,
    .madeFrom = ControlClass::kButton, .styleMask = kButtonKindMask, .styleBits = kButtonAutoCheckBox,
    .control = true, .takesFocus = true, .mnemonic = Mnemonic::kPress,
    .state = CheckState{}, .press = Toggle,
};

// False for a window that keeps no mark.
bool SetCheck(WindowHandle window, bool checked) {
  return Modify(window, [&](Windows&, Window& w) {
    CheckState* mark = w.KindState<CheckState>();
    if (mark) mark->checked = checked;
    return mark != nullptr;
  });
}

std::optional<bool> QueryCheck(WindowHandle window) {
  return Inspect(window, [](const Window& w) {
    const CheckState* mark = w.KindState<CheckState>();
    return mark && mark->checked;
  });
}

}  // namespace arvos::window
