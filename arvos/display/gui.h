// The graphical display's host side: it observes the window model and offers the host's services
// to the module that owns the host window (see gui_module.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arvos/display/gui_module.h"
#include "arvos/display/interface.h"
#include "arvos/display/wait_pointer.h"
#include "arvos/settings.h"
#include "arvos/window/model.h"

namespace arvos::display {

// The host's side: the model's observer while the graphical display is in use.
class Gui : public Display, public GuiHost {
 public:
  // Loads the module from beside the running program and opens the host window; false, with
  // the reason, when either cannot be done.
  bool Start(const Settings& settings, std::string* why) override;
  // The host window closes with the program, as the terminal is given back.
  void Stop() override { Finish(); }
  void Finish() override;
  ~Gui() override { Finish(); }
  // Whether the module's thread may still wake: then this object must never be deleted.
  bool Stuck() const override { return stuck_; }

  void Changed() override;
  void Idle(window::Queue* queue) override;

  window::Scene Snapshot() override;
  void SetScreen(unsigned width, unsigned height, const window::DialogUnits& units) override;
  std::vector<std::uint8_t> BitmapBytes(std::uint32_t handle) override;
  std::vector<std::uint8_t> ProgramPointerBytes(std::uint32_t id) override;
  bool WantsWaitPointer(bool* asked) override;
  void Key(window::Key key, unsigned char character) override;
  void Click(int x, int y, std::size_t character) override;
  void ChooseClose() override;
  bool CloseRequest() override;
  DesktopView Desktop() override;
  std::uint64_t DesktopStamp() override;
  void OpenObject(ObjectHandle handle) override;
  void CloseFolderWindow(ObjectHandle handle) override;
  void DeleteObject(ObjectHandle handle) override;
  bool DropObject(ObjectHandle handle, ObjectHandle folder, const Place& place) override;
  void PlaceFolder(ObjectHandle folder, const Place& window) override;
  void RaiseFolder(ObjectHandle folder) override;
  void EndHost() override;
  bool DesktopAlone() override;
  void Activate(window::WindowHandle frame) override;
  void Lost(const std::string& why) override;

 private:
  void* module_ = nullptr;
  std::unique_ptr<GuiScreen> screen_;
  // Asked only when the module has a reason (a redraw, a move of the mouse), so its own
  // question never brings another.
  WaitPointer pointer_;
  std::atomic<bool> finished_{false};
  // Once the connection is lost, nothing the module still asks is served.
  std::atomic<bool> lost_{false};
  std::atomic<bool> stuck_{false};
};

}  // namespace arvos::display
