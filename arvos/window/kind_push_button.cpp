// The push button: a press posts its id as a command; Enter presses the focused one, or the
// dialog's default.
#include "arvos/window/control_kinds.h"

namespace arvos::window {
namespace {

InputAction Press(Window& frame, Window& button) {
  frame.focus = button.handle;
  return Pressed(button.id);
}

}  // namespace

extern constinit const ControlBehaviour kPushButtonBehaviour{
    .kind = WindowKind::kButton,
    .madeFrom = ControlClass::kButton, .styleMask = kButtonKindMask, .styleBits = kButtonPush,
    .control = true, .takesFocus = true, .mnemonic = Mnemonic::kPress, .commands = true,
    .press = Press,
};

}  // namespace arvos::window
