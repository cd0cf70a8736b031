// The table of kinds: a row for every kind, in the order of WindowKind.
#include "arvos/window/control_kinds.h"

#include <iterator>

#include "arvos/window/check.h"

namespace arvos::window {

// The control kinds' rows, each in its kind's file.
extern constinit const ControlBehaviour kStaticBehaviour;
extern constinit const ControlBehaviour kEntryFieldBehaviour;
extern constinit const ControlBehaviour kPushButtonBehaviour;
extern constinit const ControlBehaviour kCheckBoxBehaviour;

namespace {

// A frame and its system menu are windows the window system makes itself, and no controls.
constinit const ControlBehaviour kFrameBehaviour{.kind = WindowKind::kFrame};
constinit const ControlBehaviour kMenuBehaviour{.kind = WindowKind::kMenu};

const ControlBehaviour* const kBehaviours[] = {
    &kFrameBehaviour, &kStaticBehaviour, &kEntryFieldBehaviour, &kPushButtonBehaviour, &kCheckBoxBehaviour,
    &kMenuBehaviour,
};
static_assert(std::size(kBehaviours) == kWindowKindCount, "every kind of window has one row of behaviour");

}  // namespace

InputAction Pressed(std::uint32_t command) {
  return {command, true, InputEffect::Of(InputEffect::Kind::kPressed, 0, command)};
}

const ControlBehaviour& BehaviourOf(WindowKind kind) {
  const ControlBehaviour& row = *kBehaviours[static_cast<std::size_t>(kind)];
  if (ARVOS_CHECKS && row.kind != kind) CheckFailed(__FILE__, __LINE__, "the table of kinds is out of order");
  return row;
}

// The row whose style bits match, else the first of the class: a button of a style this system
// does not know is a push button.
const ControlBehaviour* BehaviourMadeFrom(const ControlTemplate& t) {
  const ControlBehaviour* first = nullptr;
  for (const ControlBehaviour* row : kBehaviours) {
    if (row->madeFrom != t.controlClass) continue;
    if ((t.style & row->styleMask) == row->styleBits) return row;
    if (!first) first = row;
  }
  return first;
}

bool TakesFocus(const Window& w) { return w.Visible() && w.Enabled() && BehaviourOf(w.kind).takesFocus; }

bool TabStop(const Window& w) { return TakesFocus(w) && (w.style & kStyleTabStop); }

}  // namespace arvos::window
