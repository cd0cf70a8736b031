// Building dialogs from templates, their modal loops, dismissal and destruction.
#include "arvos/window/dialog.h"

#include "arvos/window/model.h"
#include "arvos/window/queue.h"
#include "arvos/window/window_threads.h"

namespace arvos::window {
namespace {

WindowKind KindOf(ControlClass c) {
  switch (c) {
    case ControlClass::kStatic: return WindowKind::kStatic;
    case ControlClass::kEntryField: return WindowKind::kEntryField;
    case ControlClass::kButton: return WindowKind::kButton;
  }
  // Reached only by a value outside the enumeration, which then becomes a plain static.
  return WindowKind::kStatic;
}

// The control has no handle until it is added to the windows. Position and size go from template
// units to pixels here, and a null text becomes an empty one, since a string must not be built
// from null.
std::unique_ptr<Window> MakeControl(const ControlTemplate& t, const DialogUnits& units, WindowHandle frame,
                                    Queue* queue) {
  auto control = std::make_unique<Window>();
  control->kind = KindOf(t.controlClass);
  control->id = t.id;
  control->text = t.text ? t.text : "";
  control->style = t.style;
  control->x = units.X(t.x);
  control->y = units.Y(t.y);
  control->cx = units.X(t.cx);
  control->cy = units.Y(t.cy);
  control->parent = frame;
  control->queue = queue;
  return control;
}

std::unique_ptr<Window> MakeSystemMenu(WindowHandle frame, Queue* queue) {
  auto menu = std::make_unique<Window>();
  menu->kind = WindowKind::kMenu;
  menu->id = kSystemMenuId;
  menu->style = kStyleVisible;
  menu->parent = frame;
  menu->queue = queue;
  menu->items = {MenuItem{0, "System", 0, {MenuItem{kCloseItemId, "~Close", 0, {}}}}};
  return menu;
}

// Builds the frame and its controls.
WindowHandle Build(Windows& windows, WindowHandle parent, WindowHandle owner, Procedure procedure,
                   const DialogTemplate& t, Queue* queue) {
  const DialogUnits& units = windows.Units();
  auto frame = std::make_unique<Window>();
  frame->kind = WindowKind::kFrame;
  frame->id = t.id;
  frame->text = t.title ? t.title : "";
  frame->style = t.style;
  frame->frameFlags = t.frameFlags;
  frame->shell = OnShellThread();
  frame->x = units.X(t.x);
  frame->y = units.Y(t.y);
  frame->cx = units.X(t.cx);
  frame->cy = units.Y(t.cy);
  // A dialog loaded without a parent hangs from the desktop.
  frame->parent = parent ? parent : kDesktopWindow;
  frame->owner = owner;
  frame->queue = queue;
  frame->procedure = procedure;
  // The frame is added first because its controls need its handle as their parent. Ownership moves
  // away here, so the frame is looked up again below to receive its children.
  WindowHandle handle = windows.Add(std::move(frame));
  std::vector<WindowHandle> children;
  for (std::size_t i = 0; i < t.controlCount; ++i) children.push_back(windows.Add(MakeControl(t.controls[i], units, handle, queue)));
  // Added after the controls, so that the children keep the template's order, which the tab order
  // and the search for the first focus follow.
  if (t.frameFlags & kFrameSystemMenu) children.push_back(windows.Add(MakeSystemMenu(handle, queue)));
  windows.Find(handle)->children = std::move(children);
  return handle;
}

// The first control to focus: the template's focus item, else the first tab stop.
void PlaceFirstFocus(Windows& windows, Window* frame, std::uint32_t focusItem) {
  // An id that no control of the frame has falls through to the search for a tab stop. If there is
  // none either, the focus stays as it was.
  if (focusItem) {
    if (Window* w = windows.Control(frame->handle, focusItem)) {
      frame->focus = w->handle;
      return;
    }
  }
  for (WindowHandle child : frame->children) {
    if (const Window* w = windows.Find(child); w && w->TabStop()) {
      frame->focus = child;
      return;
    }
  }
}

void ChangeOwnerLock(Windows& windows, WindowHandle owner, int delta) {
  // A count and not a flag, because several modal dialogs can share an owner: with two running it
  // stands at 2, and ending one leaves it at 1, still locked. An owner that is not found is
  // skipped.
  if (Window* w = windows.Find(owner)) w->disabledBy += delta;
}

}  // namespace

WindowHandle DialogLoad(WindowHandle parent, WindowHandle owner, Procedure procedure, const DialogTemplate& t,
                        const void* creationData) {
  Queue* queue = CurrentQueue();
  if (!queue || !procedure) return 0;
  Model& model = Model::Get();
  WindowHandle frame = model.Change([&](Windows& windows) { return Build(windows, parent, owner, procedure, t, queue); });
  // Sent outside the model change, since the procedure may itself change controls or destroy the
  // dialog; that is why the frame is looked up anew afterwards. A result other than 0 means the
  // procedure has placed the focus, which is then left alone.
  Result placedFocus = Send(frame, msg::kCreate, 0, reinterpret_cast<Param>(creationData));
  bool alive = model.Change([&](Windows& windows) {
    Window* w = windows.Find(frame);
    if (!w) return false;  // the procedure destroyed it while it was being created
    if (!placedFocus) PlaceFirstFocus(windows, w, t.focusItem);
    return true;
  });
  if (!alive) return 0;
  Notify(&ModelObserver::Changed);
  return frame;
}

Result DialogProcess(WindowHandle dialog) {
  Model& model = Model::Get();
  Queue* queue = CurrentQueue();
  WindowHandle owner = 0;
  bool started = model.Change([&](Windows& windows) {
    Window* w = windows.Find(dialog);
    // The dialog must belong to the calling thread's queue, since this loop serves no other.
    // Testing and setting `modal` in one change keeps a second loop from starting on the same
    // dialog.
    if (!w || w->queue != queue || w->modal) return false;
    w->style |= kStyleVisible;
    w->modal = true;
    windows.Raise(*w);
    // Copied out because the dialog may be destroyed before the loop ends, and its owner must
    // still be unlocked then.
    owner = w->owner;
    ChangeOwnerLock(windows, owner, +1);
    windows.PushModal(dialog);
    return true;
  });
  if (!started) return 0;
  Notify(&ModelObserver::DialogShown, dialog);
  Notify(&ModelObserver::Changed);
  // The loop ends on dismissal and also when the window is gone, so destroying a running dialog
  // does not leave its loop behind.
  auto ended = [&] {
    return model.Read([&](const Windows& windows) {
      const Window* w = windows.Find(dialog);
      return !w || w->dismissed;
    });
  };
  // Messages go to the window each one names, so the thread's other dialogs are served while this
  // one is modal.
  QueuedMessage message;
  while (NextMessage(&message, ended)) Dispatch(message);
  Result result = model.Change([&](Windows& windows) {
    Result answer = 0;
    if (Window* w = windows.Find(dialog)) {
      answer = w->result;
      // Cleared only here, so that a dismissal before the loop (during creation) ends it at
      // once, and a dismissed dialog can be run again.
      w->dismissed = false;
      w->modal = false;
      // Dismissal has already hidden the dialog, but one dismissed during creation was made
      // visible again when this function started.
      w->style &= ~kStyleVisible;
    }
    // Done even when the dialog no longer exists, to balance the push and the lock above;
    // otherwise the owner would stay disabled.
    windows.PopModal(dialog);
    ChangeOwnerLock(windows, owner, -1);
    return answer;
  });
  Notify(&ModelObserver::DialogDismissed, dialog, result);
  Notify(&ModelObserver::Changed);
  return result;
}

// This only marks the dialog and stores the result; the modal loop does the rest when it next
// checks. A second dismissal before that replaces the first result.
bool DialogDismiss(WindowHandle dialog, Result result) {
  Model& model = Model::Get();
  Queue* queue = nullptr;
  bool found = model.Change([&](Windows& windows) {
    Window* w = windows.Find(dialog);
    if (!w || w->kind != WindowKind::kFrame) return false;
    w->dismissed = true;
    w->result = result;
    // Hidden at once: a modal loop that runs on top of this one (a box it owns) may keep its
    // own loop from ending for a long time.
    w->style &= ~kStyleVisible;
    queue = w->queue;
    return true;
  });
  if (!found) return false;
  Notify(&ModelObserver::Changed);
  // Must follow the mark: a loop woken earlier could find nothing changed and go back to waiting.
  Wake(queue);
  return true;
}

bool WindowDestroy(WindowHandle window) {
  Model& model = Model::Get();
  Queue* queue = nullptr;
  bool found = model.Read([&](const Windows& windows) {
    const Window* w = windows.Find(window);
    // Kept now, because the window can no longer be asked once it is removed.
    if (w) queue = w->queue;
    return w != nullptr;
  });
  if (!found) return false;
  // Sent before the removal, so the procedure can still reach its window and controls while it
  // cleans up.
  Send(window, msg::kDestroy, 0, 0);
  model.Change([&](Windows& windows) { windows.Remove(window); });
  if (queue) queue->RemoveTimersOf(window);
  // Lets a modal loop running for this window notice that it is gone and return 0.
  Wake(queue);
  Notify(&ModelObserver::Changed);
  return true;
}

void WindowActivate(WindowHandle frame) {
  Model::Get().Change([&](Windows& windows) { windows.Activate(frame); });
  Notify(&ModelObserver::Changed);
}

Result Dispatch(const QueuedMessage& m) {
  // The procedure is looked up under the lock but called after its release, as it will use the
  // model itself. A message whose window has since been destroyed, or is not a frame, is dropped
  // with result 0.
  Procedure procedure = Model::Get().Read([&](const Windows& windows) -> Procedure {
    const Window* w = windows.Find(m.window);
    return w && w->kind == WindowKind::kFrame ? w->procedure : nullptr;
  });
  return procedure ? procedure(m.window, m.message, m.p1, m.p2) : 0;
}

}  // namespace arvos::window
