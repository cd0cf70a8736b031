// What the window-system tests share: a fixture that opens the window system for the main
// thread, dialog procedures scripted by the test, looks inside the window model, the window
// system of a test thread, the headless display's transcript and one comparison of expected
// lines that names the first difference.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "arvos/display/display.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "boundary/window.h"
#include "tests/support/temp_host.h"

namespace window_test {

namespace win = arvos::window;

// The tests' own messages.
inline constexpr std::uint32_t kMsgStart = win::msg::kFirstProgramMessage;
inline constexpr std::uint32_t kMsgProbe = win::msg::kFirstProgramMessage + 1;
inline constexpr std::uint32_t kMsgDone = win::msg::kFirstProgramMessage + 2;
inline constexpr std::uint32_t kMsgAsk = win::msg::kFirstProgramMessage + 3;
inline constexpr std::uint32_t kMsgStep = win::msg::kFirstProgramMessage + 4;
inline constexpr std::uint32_t kMsgSettle = win::msg::kFirstProgramMessage + 5;
inline constexpr std::uint32_t kMsgKey = win::msg::kKey;

// The program's installer dialog and product information window.
inline constexpr std::uint32_t kInstallerDialog = 6000;
inline constexpr std::uint32_t kProductInfoDialog = 6001;

// A scripted answer to a message; none leaves the message to the default processing.
using Reply = std::optional<MessageResult>;

// What a test's dialog does: `on` answers a message, or answers nothing to leave it to the
// default processing. A hands-off dialog answers the pointer query with the wait pointer, so
// that the headless display never acts on it (no close request when it idles).
struct Script {
  std::function<Reply(WindowHandle, std::uint32_t, MessageParam, MessageParam)> on;
  bool handsOff = true;
};

// The script of each window, bound by its creation message.
class Scripts {
 public:
  static Scripts& Get() {
    static Scripts scripts;
    return scripts;
  }
  void Bind(WindowHandle window, Script* script) {
    std::lock_guard lock(mutex_);
    scripts_[window] = script;
  }
  Script* Of(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(window);
    return it == scripts_.end() ? nullptr : it->second;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<WindowHandle, Script*> scripts_;
};

// The window procedure of every scripted dialog; its creation data is the Script.
inline MessageResult ScriptProc(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) {
  if (message == kMsgCreate) Scripts::Get().Bind(window, reinterpret_cast<Script*>(p2));
  if (Script* script = Scripts::Get().Of(window)) {
    if (script->on)
      if (auto answer = script->on(window, message, p1, p2)) return *answer;
    if (message == kMsgPointerQuery && script->handsOff) return kSystemPointerWait;
  }
  return DialogDefaultProc(window, message, p1, p2);
}

// A dialog of the program's resources, as the installer loads one.
inline WindowHandle LoadDialog(std::uint32_t id, Script& script, WindowHandle owner = 0) {
  return DialogLoad(kDesktop, owner, ScriptProc, 0, id, &script);
}

inline WindowHandle LoadTemplate(const win::DialogTemplate& dialog, Script& script, WindowHandle owner = 0) {
  return win::DialogLoad(kDesktop, owner, ScriptProc, dialog, &script);
}

// A small dialog of the tests' own: a label with a mnemonic before an entry field, a check
// box, a default button and a plain one; a system menu.
inline const win::ControlTemplate kSmallControls[] = {
    {win::ControlClass::kStatic, 10, "~Name:", win::kStyleVisible | win::kStaticText | win::kStyleGroup, 4, 60, 40, 8},
    {win::ControlClass::kEntryField, 11, "", win::kStyleVisible | win::kStyleTabStop | win::kStyleGroup, 48, 60, 100,
     8},
    {win::ControlClass::kButton, 12, "~Remember",
     win::kStyleVisible | win::kButtonAutoCheckBox | win::kStyleTabStop | win::kStyleGroup, 4, 40, 100, 10},
    {win::ControlClass::kButton, 1, "~OK",
     win::kStyleVisible | win::kButtonPush | win::kButtonDefault | win::kStyleTabStop | win::kStyleGroup, 4, 4, 40, 14},
    {win::ControlClass::kButton, 2, "Cancel", win::kStyleVisible | win::kButtonPush, 50, 4, 40, 14},
};
inline const win::DialogTemplate kSmallDialog = {
    77, "Small", win::kFrameDialogBorder | win::kFrameTitleBar | win::kFrameSystemMenu, 0, 437, 0, 10, 10, 160, 80,
    kSmallControls, std::size(kSmallControls)};

// Looks inside the model under its lock: `read` gets the window, or null for none.
template <typename Read>
auto Look(WindowHandle handle, Read read) {
  return win::Model::Get().Read([&](const win::Windows& windows) { return read(windows.Find(handle)); });
}

inline bool IsEnabled(WindowHandle window) {
  return Look(window, [](const win::Window* w) { return w && w->Enabled(); });
}
inline bool IsVisible(WindowHandle window) {
  return Look(window, [](const win::Window* w) { return w && w->Visible(); });
}
inline bool Exists(WindowHandle window) {
  return Look(window, [](const win::Window* w) { return w != nullptr; });
}
// The id of the dialog's focused control; 0 for none.
inline std::uint32_t FocusId(WindowHandle dialog) {
  return win::Model::Get().Read([&](const win::Windows& windows) {
    const win::Window* frame = windows.Find(dialog);
    const win::Window* focus = frame ? windows.Find(frame->focus) : nullptr;
    return focus ? focus->id : 0u;
  });
}
inline std::vector<WindowHandle> ModalStack() { return win::Model::Get().Snapshot().modal; }
inline std::string TextOf(WindowHandle dialog, std::uint32_t id) {
  char text[2048] = {};
  ControlQueryText(dialog, id, sizeof text, text);
  return text;
}

// The window system of a test's own thread, opened and closed as the installer's worker does.
struct ThreadWindowSystem {
  ThreadWindowSystem() : anchor(WindowInitialize(0)), queue(QueueCreate(anchor, 0)) {}
  ~ThreadWindowSystem() {
    QueueDestroy(queue);
    WindowTerminate(anchor);
  }
  AnchorHandle anchor;
  QueueHandle queue;
};

// A fresh host root, the window system of the main thread and a watchdog: every test here
// runs a modal loop or waits.
class WindowTest : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    testing_support::ArmWatchdog(60);
  }

  void TearDown() override {
    if (queue_) QueueDestroy(queue_);
    if (anchor_) WindowTerminate(anchor_);
    arvos::display::EndDisplay();
    Scripts::Get().Clear();
    TempHost::TearDown();
  }

  // Opens the window system of the main thread with a display of the test's own, which takes
  // `answers` as its actions.
  bool OpenWindowSystem(const std::string& answers = "") {
    arvos::display::EndDisplay();
    if (!answers.empty()) SetSetting("ARVOS_ANSWERS", answers);
    anchor_ = WindowInitialize(0);
    queue_ = QueueCreate(anchor_, 0);
    return anchor_ && queue_;
  }

  AnchorHandle anchor_ = 0;
  QueueHandle queue_ = 0;
};

}  // namespace window_test
