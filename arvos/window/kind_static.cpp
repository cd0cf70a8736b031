// The static: a label or a bitmap. A label's mnemonic hands the focus to what it labels.
#include "arvos/window/control_access.h"
#include "arvos/window/control_kinds.h"
#include "arvos/window/dialog.h"

namespace arvos::window {

extern constinit const ControlBehaviour kStaticBehaviour{
    .kind = WindowKind::kStatic,
    .madeFrom = ControlClass::kStatic,
    .control = true, .mnemonic = Mnemonic::kFocusNext,
    .state = StaticState{},
};

bool SetBitmap(WindowHandle window, std::uint32_t bitmap) {
  // A static shows a bitmap only once its style says it is a bitmap display.
  return Modify(window, [&](Windows&, Window& w) {
    StaticState* shown = w.KindState<StaticState>();
    if (!shown || (w.style & kStaticKindMask) != kStaticBitmap) return false;
    shown->bitmap = bitmap;
    return true;
  });
}

}  // namespace arvos::window
