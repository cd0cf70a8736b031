// The window model on its own: removal of a frame with its controls, the snapshot the displays
// draw from, and the rules it checks after every change.
#include <gtest/gtest.h>

#include <string>

#include "arvos/window/control_kinds.h"
#include "arvos/window/model.h"

namespace {

namespace win = arvos::window;

// Handed out by value, so a test names windows by handle and never keeps a pointer into the model.
struct Handles {
  win::WindowHandle frame = 0, other = 0, field = 0, button = 0, label = 0;
};

// Builds a window that belongs to no model yet. Windows::Add gives it its handle, and listing a
// control in its frame's `children` is left to the caller.
std::unique_ptr<win::Window> Made(win::WindowKind kind, std::uint32_t id, win::WindowHandle parent,
                                  std::uint32_t style = win::kStyleVisible) {
  auto w = std::make_unique<win::Window>();
  w->kind = kind;
  // A window has to keep the state of its own kind: the rules report a field that holds another
  // kind's, and the tests below dereference KindState<FieldState>().
  w->state = win::BehaviourOf(kind).state;
  w->id = id;
  w->parent = parent;
  w->style = style;
  return w;
}

// A frame of three controls, the modal window, over a second frame that is hidden.
Handles Fill(win::Model& model) {
  // Everything happens in one Change because the rules are checked when a change ends. Between the
  // Add of a control and the assignment of `children`, the frame does not list it, which is a
  // broken rule.
  return model.Change([](win::Windows& windows) {
    Handles h;
    // Style 0 in place of the default kStyleVisible is what hides this frame.
    h.other = windows.Add(Made(win::WindowKind::kFrame, 2, win::kDesktopWindow, 0));
    h.frame = windows.Add(Made(win::WindowKind::kFrame, 1, win::kDesktopWindow));
    h.field = windows.Add(Made(win::WindowKind::kEntryField, 11, h.frame));
    h.button = windows.Add(Made(win::WindowKind::kButton, 12, h.frame));
    h.label = windows.Add(Made(win::WindowKind::kStatic, 13, h.frame));
    win::Window* frame = windows.Find(h.frame);
    frame->children = {h.field, h.button, h.label};
    frame->focus = h.button;
    // Goes together with PushModal below: a frame on the modal stack without a running loop is
    // reported, as the case that pushes h.other shows.
    frame->modal = true;
    // Three characters, against which the later cases are measured: a caret at 4, an anchor at 9
    // and a limit of 2 are all out of range.
    windows.Find(h.field)->text = "abc";
    windows.PushModal(h.frame);
    windows.SetPointer(win::kPointerWait);
    windows.SetScreenSize(640, 480);
    return h;
  });
}

// Gives the text of the broken rules, empty when all of them hold.
std::string Broken(const win::Model& model) {
  return model.Read([](const win::Windows& windows) { return windows.Broken(); });
}

TEST(ModelTest, RemovingAFrameRemovesEveryControlAndItsModalPlace) {
  win::Model model;
  Handles h = Fill(model);
  // Only the frame is named. Its controls and its entry on the modal stack must go within the same
  // change, or the rules would find orphans and a modal window that is gone.
  model.Change([&](win::Windows& windows) { windows.Remove(h.frame); });
  for (win::WindowHandle gone : {h.frame, h.field, h.button, h.label})
    EXPECT_FALSE(model.Copy(gone)) << std::hex << gone;
  EXPECT_TRUE(model.Copy(h.other));
  EXPECT_EQ(Broken(model), "");
  // The one frame left is hidden, so no window is active and the handle is 0.
  EXPECT_EQ(model.Snapshot().active, 0u);
}

TEST(ModelTest, SnapshotHoldsTheVisibleFramesBottomToTopWithCopiesOfTheirControls) {
  win::Model model;
  Handles h = Fill(model);
  // `top` receives the frame added last. The Raise puts h.frame over it, so it is found at
  // frames[0], the lower of the two places.
  win::WindowHandle top = model.Change([&](win::Windows& windows) {
    win::WindowHandle second = windows.Add(Made(win::WindowKind::kFrame, 3, win::kDesktopWindow));
    windows.Raise(*windows.Find(h.frame));  // raised above the frame made after it
    return second;
  });
  win::Scene scene = model.Snapshot();
  ASSERT_EQ(scene.frames.size(), 2u);  // the hidden frame is left out
  EXPECT_EQ(scene.frames[0].frame.handle, top);
  EXPECT_EQ(scene.frames[1].frame.handle, h.frame);
  std::vector<win::WindowHandle> controls;
  // The controls are expected in the order in which Fill listed them in `children`.
  for (const win::Window& c : scene.frames[1].controls) controls.push_back(c.handle);
  EXPECT_EQ(controls, (std::vector<win::WindowHandle>{h.field, h.button, h.label}));
  EXPECT_EQ(scene.active, h.frame);
  EXPECT_EQ(scene.modal, std::vector<win::WindowHandle>{h.frame});
  EXPECT_EQ(scene.pointer, win::kPointerWait);
  EXPECT_EQ(scene.screenWidth, 640u);
  EXPECT_EQ(scene.screenHeight, 480u);

  // A copy: later changes leave it as it was.
  model.Change([&](win::Windows& windows) { windows.Find(h.field)->text = "changed"; });
  // Looked up in the scene by frame and control handle, not in the model, whose field now reads
  // "changed".
  EXPECT_EQ(scene.Control(h.frame, h.field)->text, "abc");
}

TEST(ModelTest, EveryBrokenRuleIsNamed) {
  // `breakIt` is a plain function pointer, so its lambdas capture nothing and get the handles as a
  // parameter. `words` is a regular expression for EXPECT_DEATH but a plain substring for find, so
  // it should hold no special characters.
  struct Case {
    const char* name;
    void (*breakIt)(win::Windows&, const Handles&);
    const char* words;
  };
  const Case cases[] = {
      {"a control whose parent is another window",
       [](win::Windows& w, const Handles& h) { w.Find(h.field)->parent = h.other; }, "whose parent is"},
      {"a frame listing a window that does not exist",
       [](win::Windows& w, const Handles& h) { w.Find(h.frame)->children.push_back(0x999); }, "which does not exist"},
      {"a control its frame does not list",
       [](win::Windows& w, const Handles& h) { w.Find(h.frame)->children.pop_back(); }, "is not listed by its frame"},
      {"a control without a frame",
       [](win::Windows& w, const Handles& h) {
         // The label is last in `children`, so pop_back takes it off the list. Were it still
         // listed, the frame would also be naming a control whose parent is another window.
         w.Find(h.frame)->children.pop_back();
         w.Find(h.label)->parent = 0x999;
       },
       "has no frame"},
      {"a focus outside the frame",
       [](win::Windows& w, const Handles& h) { w.Find(h.frame)->focus = h.other; }, "is none of its controls"},
      {"two frames at one stacking place",
       [](win::Windows& w, const Handles& h) { w.Find(h.other)->z = w.Find(h.frame)->z; }, "share the stacking place"},
      {"a modal stack holding a window gone", [](win::Windows& w, const Handles&) { w.PushModal(0x999); },
       "which is no frame"},
      {"a modal stack holding a frame whose loop does not run",
       [](win::Windows& w, const Handles& h) { w.PushModal(h.other); }, "whose loop does not run"},
      {"a modal stack holding a frame twice", [](win::Windows& w, const Handles& h) { w.PushModal(h.frame); },
       "twice"},
      {"a caret past the text",
       [](win::Windows& w, const Handles& h) { w.Find(h.field)->KindState<win::FieldState>()->caret = 4; },
       "lies past its text"},
      {"an anchor past the text",
       [](win::Windows& w, const Handles& h) { w.Find(h.field)->KindState<win::FieldState>()->anchor = 9; },
       "lies past its text"},
      {"a field keeping a check box's state",
       [](win::Windows& w, const Handles& h) { w.Find(h.field)->state = win::CheckState{}; },
       "keeps the state of another kind"},
      {"a field holding more than its limit",
       [](win::Windows& w, const Handles& h) { w.Find(h.field)->KindState<win::FieldState>()->limit = 2; },
       "more than its limit"},
  };
  // This style runs the test binary afresh for each death test instead of going on in a forked
  // copy, which matters once a process has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so that one broken rule cannot show up in the next.
    win::Model model;
    Handles h = Fill(model);
    // Proves that the model starts whole, so the words looked for can only come from `breakIt`.
    ASSERT_EQ(Broken(model), "");
    auto breakIt = [&] { model.Change([&](win::Windows& windows) { c.breakIt(windows, h); }); };
    // With checks on, Change itself ends the process, so the breaking runs in EXPECT_DEATH's
    // child. With them off, the change goes through and Broken has to be asked.
    if (ARVOS_CHECKS) {
      // The change that breaks a rule stops the process, naming it.
      EXPECT_DEATH(breakIt(), c.words);
    } else {
      breakIt();
      EXPECT_NE(Broken(model).find(c.words), std::string::npos) << Broken(model);
    }
  }
}

}  // namespace
