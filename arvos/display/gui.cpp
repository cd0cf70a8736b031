// The graphical display's host side: loads the module and serves it the window model, the
// program's resources and the desktop.
#include "arvos/display/gui.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "arvos/display/active_input.h"
#include "arvos/display/desktop.h"
#include "arvos/display/desktop_actions.h"
#include "arvos/display/display.h"
#include "arvos/display/host_life.h"
#include "arvos/host.h"
#include "arvos/posix.h"
#include "arvos/shell.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/queue.h"
#include "arvos/window/resources.h"

namespace arvos::display {
namespace {

using window::Model;

// The folder of the running program, where the module is built and installed beside it.
std::string ProgramFolder() {
  std::string self = OwnProgramFile();
  return self.empty() ? "." : FolderOf(self);
}

std::vector<std::uint8_t> BytesOf(const window::BinaryResource* resource) {
  if (!resource || !resource->bytes) return {};
  return {resource->bytes, resource->bytes + resource->size};
}

}  // namespace

bool Gui::Start(const Settings& settings, std::string* why) {
  std::string path = ProgramFolder() + "/" + kGuiModuleFile;
  if (::access(path.c_str(), R_OK) != 0) {
    *why = "the graphical display's module " + path + " is missing";
    return false;
  }
  module_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    const char* error = ::dlerror();
    *why = "the graphical display's module could not be loaded: " + std::string(error ? error : path);
    return false;
  }
  auto factory = reinterpret_cast<GuiFactory>(::dlsym(module_, kGuiFactorySymbol));
  if (!factory) {
    *why = "the graphical display's module " + path + " has no entry";
    return false;
  }
  screen_.reset(factory(this));
  if (!screen_) {
    *why = "the graphical display's module " + path + " made no screen";
    return false;
  }
  if (!screen_->Start(settings.screenWidth, settings.screenHeight, settings.scale, why)) {
    lost_ = true;
    if (screen_->Finish()) {
      screen_.reset();
    } else {
      // Its thread may wake with the session: the screen stays, as does this object.
      stuck_ = true;
      (void)screen_.release();
    }
    return false;
  }
  WatchDesktop([this] { Changed(); });
  return true;
}

void Gui::Finish() {
  if (!screen_ || finished_.exchange(true)) return;
  WatchDesktop(nullptr);
  // The screen itself stays until this object goes: at the program's end the model may still
  // tell it of a change from another thread, which a finished screen ignores. The module stays
  // loaded for the same reason.
  if (!screen_->Finish()) {
    // Its thread is stuck in a session that stopped answering, and may wake with it.
    stuck_ = true;
    (void)screen_.release();
  }
}

void Gui::Lost(const std::string& why) {
  if (lost_.exchange(true)) return;
  stuck_ = true;
  TellLost(why);
}

void Gui::Changed() {
  pointer_.Changed();
  if (screen_ && !lost_) screen_->Wake();
}

void Gui::Idle(window::Queue* queue) {
  if (lost_) return;
  pointer_.Idle(queue);
  if (screen_) screen_->Idle();
}

window::Scene Gui::Snapshot() { return Model::Get().Snapshot(); }

void Gui::SetScreen(unsigned width, unsigned height, const window::DialogUnits& units) {
  if (lost_) return;
  Model::Get().Change([&](window::Windows& windows) {
    windows.SetScreenSize(width, height);
    windows.SetUnits(units);
  });
}

std::vector<std::uint8_t> Gui::BitmapBytes(std::uint32_t handle) { return BytesOf(window::BitmapOf(handle)); }

std::vector<std::uint8_t> Gui::ProgramPointerBytes(std::uint32_t id) {
  const window::ResourceTable* table = window::ProgramResourceTable();
  if (!table) return {};
  for (std::size_t i = 0; i < table->pointerCount; ++i)
    if (table->pointers[i].id == id) return BytesOf(&table->pointers[i]);
  return {};
}

bool Gui::WantsWaitPointer(bool* asked) {
  *asked = false;
  return !lost_ && pointer_.Shows(true, asked);
}

void Gui::Key(window::Key key, unsigned char character) {
  if (!lost_) PostKey(key, character);
}

void Gui::Click(int x, int y, std::size_t character) {
  if (!lost_) PostClick({x, y}, character);
}

void Gui::ChooseClose() {
  if (!lost_) display::ChooseClose();
}

bool Gui::CloseRequest() {
  if (lost_) return true;
  window::Scene scene = Snapshot();
  if (scene.frames.empty()) return false;
  // The program's window is asked, even while the desktop has the keys: the host window is the program's.
  window::WindowHandle program = window::Model::Get().Read([](const window::Windows& windows) {
    return windows.Innermost(false) ? windows.Innermost(false) : windows.Active();
  });
  if (program) window::MenuChoose(program, window::kCloseItemId);
  return true;
}

// The window's thread draws on: pictures whose modules are still being tried come later.
DesktopView Gui::Desktop() { return ReadDesktop(DesktopDetail::kPicturesAsTheyCome); }
std::uint64_t Gui::DesktopStamp() { return DesktopVersion(); }
void Gui::OpenObject(ObjectHandle handle) {
  if (!lost_) OpenDesktopObject(handle);
}
void Gui::CloseFolderWindow(ObjectHandle handle) {
  if (!lost_) CloseFolder(handle);
}
void Gui::DeleteObject(ObjectHandle handle) {
  if (!lost_) AskToDeleteDesktopObject(handle);
}
bool Gui::DropObject(ObjectHandle handle, ObjectHandle folder, const Place& place) {
  return !lost_ && DropDesktopObject(handle, folder ? folder : Shell::kDesktop, place);
}
void Gui::PlaceFolder(ObjectHandle folder, const Place& window) {
  if (!lost_) PlaceFolderWindow(folder, window);
}
void Gui::RaiseFolder(ObjectHandle folder) {
  if (!lost_) display::RaiseFolder(folder);
}

bool Gui::DesktopAlone() { return display::DesktopAlone(); }

void Gui::Activate(window::WindowHandle frame) {
  if (!lost_) window::WindowActivate(frame);
}

void Gui::EndHost() {
  if (lost_) return;
  // On the window's own thread, which the rest of the end would wait for: only the last work.
  FinishHost();
  std::_Exit(0);
}

}  // namespace arvos::display
