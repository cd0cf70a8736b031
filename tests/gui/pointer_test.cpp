// When the graphical display shows the wait pointer: when it is set directly, and when the active
// window answers the pointer query with it while its thread waits for input.
#include <thread>

#include "arvos/display/gui.h"
#include "arvos/window/queue.h"
#include "tests/window/window_support.h"

namespace gui_test {
namespace {

namespace win = arvos::window;
using window_test::Script;

class GuiPointer : public window_test::WindowTest {};

void SetPointer(win::PointerHandle pointer) {
  win::Model::Get().Change([&](win::Windows& w) { w.SetPointer(pointer); });
}

TEST_F(GuiPointer, WaitExactlyWhileSetDirectly) {
  ASSERT_TRUE(OpenWindowSystem());
  arvos::display::Gui gui;  // its host side alone: no window is opened
  bool asked = true;
  EXPECT_FALSE(gui.WantsWaitPointer(&asked));
  SetPointer(win::kPointerWait);
  EXPECT_TRUE(gui.WantsWaitPointer(&asked));
  EXPECT_FALSE(asked) << "a pointer set directly needs no question";
  SetPointer(win::kPointerArrow);
  EXPECT_FALSE(gui.WantsWaitPointer(&asked));
}

TEST_F(GuiPointer, AskedOnlyOnceTheWindowWaits) {
  ASSERT_TRUE(OpenWindowSystem());
  arvos::display::Gui gui;
  Script busy;  // answers the pointer query with the wait pointer: a dialog at work
  std::atomic<WindowHandle> dialog{0};
  std::thread owner([&] {
    window_test::ThreadWindowSystem ws;
    WindowHandle d = window_test::LoadDialog(window_test::kInstallerDialog, busy);
    dialog = d;
    win::DialogProcess(d);
    win::WindowDestroy(d);
  });
  win::Queue* queue = nullptr;
  // Until the dialog's loop waits for input: it has no other way to say so than its state.
  while (!queue || !win::StateOf(queue).idle || win::Model::Get().Snapshot().active != dialog) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (dialog) queue = win::Model::Get().Read([&](const win::Windows& w) { return w.Find(dialog)->queue; });
  }
  bool asked = false;
  EXPECT_FALSE(gui.WantsWaitPointer(&asked)) << "not asked before its thread said that it waits";
  EXPECT_FALSE(asked);
  gui.Idle(queue);
  EXPECT_TRUE(gui.WantsWaitPointer(&asked));
  EXPECT_TRUE(asked);
  // Without a new signal the answer stands and the window is not asked again.
  EXPECT_TRUE(gui.WantsWaitPointer(&asked));
  EXPECT_FALSE(asked);
  win::DialogDismiss(dialog, 1);
  owner.join();
}

}  // namespace
}  // namespace gui_test
