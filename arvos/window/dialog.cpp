// Building dialogs from templates, their modal loops, dismissal and destruction.
#include "arvos/window/dialog.h"

#include "arvos/window/model.h"
#include "arvos/window/queue.h"

namespace arvos::window {
namespace {

WindowKind KindOf(ControlClass c) {
  switch (c) {
    case ControlClass::kStatic: return WindowKind::kStatic;
    case ControlClass::kEntryField: return WindowKind::kEntryField;
    case ControlClass::kButton: return WindowKind::kButton;
  }
  return WindowKind::kStatic;
}

std::unique_ptr<Window> MakeControl(const ControlTemplate& t, WindowHandle frame, Queue* queue) {
  auto control = std::make_unique<Window>();
  control->kind = KindOf(t.controlClass);
  control->id = t.id;
  control->text = t.text ? t.text : "";
  control->style = t.style;
  control->x = t.x * kPixelsPerUnitX;
  control->y = t.y * kPixelsPerUnitY;
  control->cx = t.cx * kPixelsPerUnitX;
  control->cy = t.cy * kPixelsPerUnitY;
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

// Builds the frame and its controls; the caller holds the model lock.
WindowHandle Build(Model& model, WindowHandle parent, WindowHandle owner, Procedure procedure,
                   const DialogTemplate& t, Queue* queue) {
  auto frame = std::make_unique<Window>();
  frame->kind = WindowKind::kFrame;
  frame->id = t.id;
  frame->text = t.title ? t.title : "";
  frame->style = t.style;
  frame->frameFlags = t.frameFlags;
  frame->x = t.x * kPixelsPerUnitX;
  frame->y = t.y * kPixelsPerUnitY;
  frame->cx = t.cx * kPixelsPerUnitX;
  frame->cy = t.cy * kPixelsPerUnitY;
  frame->parent = parent ? parent : kDesktopWindow;
  frame->owner = owner;
  frame->queue = queue;
  frame->procedure = procedure;
  frame->z = ++model.topZ;
  WindowHandle handle = model.Add(std::move(frame));
  std::vector<WindowHandle> children;
  for (std::size_t i = 0; i < t.controlCount; ++i) children.push_back(model.Add(MakeControl(t.controls[i], handle, queue)));
  if (t.frameFlags & kFrameSystemMenu) children.push_back(model.Add(MakeSystemMenu(handle, queue)));
  model.Find(handle)->children = std::move(children);
  return handle;
}

bool Focusable(const Window* w) {
  return w && w->Visible() && w->Enabled() && (w->style & kStyleTabStop) && w->kind != WindowKind::kMenu &&
         w->kind != WindowKind::kStatic;
}

// The first control to focus: the template's focus item, else the first tab stop.
void PlaceFirstFocus(Model& model, Window* frame, std::uint32_t focusItem) {
  if (focusItem) {
    if (Window* w = model.Control(frame->handle, focusItem)) {
      frame->focus = w->handle;
      return;
    }
  }
  for (WindowHandle child : frame->children) {
    if (Focusable(model.Find(child))) {
      frame->focus = child;
      return;
    }
  }
}

void ChangeOwnerLock(Model& model, WindowHandle owner, int delta) {
  if (Window* w = model.Find(owner)) w->disabledBy += delta;
}

}  // namespace

WindowHandle DialogLoad(WindowHandle parent, WindowHandle owner, Procedure procedure, const DialogTemplate& t,
                        const void* creationData) {
  Queue* queue = CurrentQueue();
  if (!queue || !procedure) return 0;
  Model& model = Model::Get();
  WindowHandle frame;
  {
    std::lock_guard lock(model.Lock());
    frame = Build(model, parent, owner, procedure, t, queue);
  }
  Result placedFocus = Send(frame, msg::kCreate, 0, reinterpret_cast<Param>(creationData));
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(frame);
    if (!w) return 0;  // the procedure destroyed it while it was being created
    if (!placedFocus) PlaceFirstFocus(model, w, t.focusItem);
  }
  model.Observer().Changed();
  return frame;
}

Result DialogProcess(WindowHandle dialog) {
  Model& model = Model::Get();
  Queue* queue = CurrentQueue();
  WindowHandle owner = 0;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(dialog);
    if (!w || w->queue != queue || w->modal) return 0;
    w->style |= kStyleVisible;
    w->modal = true;
    w->z = ++model.topZ;
    owner = w->owner;
    ChangeOwnerLock(model, owner, +1);
    model.ModalStack().push_back(dialog);
  }
  model.Observer().DialogShown(dialog);
  model.Observer().Changed();
  auto ended = [&] {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(dialog);
    return !w || w->dismissed;
  };
  QueuedMessage message;
  while (NextMessage(&message, ended)) Dispatch(message);
  Result result = 0;
  {
    std::lock_guard lock(model.Lock());
    if (Window* w = model.Find(dialog)) {
      result = w->result;
      // Cleared only here, so that a dismissal before the loop (during creation) ends it at
      // once, and a dismissed dialog can be run again.
      w->dismissed = false;
      w->modal = false;
      w->style &= ~kStyleVisible;
    }
    std::erase(model.ModalStack(), dialog);
    ChangeOwnerLock(model, owner, -1);
  }
  model.Observer().DialogDismissed(dialog, result);
  model.Observer().Changed();
  return result;
}

bool DialogDismiss(WindowHandle dialog, Result result) {
  Model& model = Model::Get();
  Queue* queue = nullptr;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(dialog);
    if (!w || w->kind != WindowKind::kFrame) return false;
    w->dismissed = true;
    w->result = result;
    // Hidden at once: a modal loop that runs on top of this one (a box it owns) may keep its
    // own loop from ending for a long time.
    w->style &= ~kStyleVisible;
    queue = w->queue;
  }
  model.Observer().Changed();
  Wake(queue);
  return true;
}

bool WindowDestroy(WindowHandle window) {
  Model& model = Model::Get();
  Queue* queue = nullptr;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(window);
    if (!w) return false;
    queue = w->queue;
  }
  Send(window, msg::kDestroy, 0, 0);
  {
    std::lock_guard lock(model.Lock());
    model.Remove(window);
  }
  if (queue) {
    std::lock_guard lock(queue->mutex);
    std::erase_if(queue->timers, [&](const Queue::Timer& t) { return t.window == window; });
  }
  Wake(queue);
  model.Observer().Changed();
  return true;
}

Result Dispatch(const QueuedMessage& m) {
  Procedure procedure = nullptr;
  {
    Model& model = Model::Get();
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(m.window);
    if (!w || w->kind != WindowKind::kFrame) return 0;
    procedure = w->procedure;
  }
  return procedure ? procedure(m.window, m.message, m.p1, m.p2) : 0;
}

}  // namespace arvos::window
