// The graphical display, in two halves: the host's side (gui.h), which observes the window model
// and offers the host's services, and a module of its own (arvos-gui.so, beside the programs)
// that owns the host window, draws with SDL and reads the person's input. The module is loaded
// only when this display is chosen, so a machine without a graphical stack runs the rest. This
// is all the two halves share: the module sees the values it draws, and nothing of the host.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arvos/display/desktop_view.h"
#include "arvos/window/messages.h"
#include "arvos/window/scene.h"
#include "arvos/window/units.h"

namespace arvos::display {

// What the module asks of the host; called on the module's own thread.
class GuiHost {
 public:
  virtual ~GuiHost() = default;
  virtual window::Scene Snapshot() = 0;
  // The screen the module shows and the mapping of its dialog font; windows made from now on
  // are laid out with it.
  virtual void SetScreen(unsigned width, unsigned height, const window::DialogUnits& units) = 0;
  // The bytes of a bitmap handed to a control, or of one of the program's pointers; empty for none.
  virtual std::vector<std::uint8_t> BitmapBytes(std::uint32_t handle) = 0;
  virtual std::vector<std::uint8_t> ProgramPointerBytes(std::uint32_t id) = 0;
  // Whether the wait pointer is wanted now: set directly, or answered by the active window's
  // pointer query while its thread waits for input (never asked of a thread at work); `asked`
  // tells whether the window was asked.
  virtual bool WantsWaitPointer(bool* asked) = 0;
  // A person pressed on a frame that does not have the keys, or on the desktop (0): its side
  // takes them, and the window that then has them comes to the front.
  virtual void Activate(window::WindowHandle frame) = 0;
  // Raw input for the active window, as every display posts it.
  virtual void Key(window::Key key, unsigned char character) = 0;
  // A click in the active window's client area, in its pixels from the lower left corner;
  // `character` is 1 + the character clicked in an entry field, else 0.
  virtual void Click(int x, int y, std::size_t character) = 0;
  // The active window's system menu: its Close item.
  virtual void ChooseClose() = 0;
  // The host window was closed: a close request to the active frame; false when no frame
  // window is left, and the host should end.
  virtual bool CloseRequest() = 0;
  virtual DesktopView Desktop() = 0;
  virtual std::uint64_t DesktopStamp() = 0;
  virtual void OpenObject(ObjectHandle handle) = 0;
  virtual void CloseFolderWindow(ObjectHandle handle) = 0;
  // A person asked to delete an object: the host asks them first, in a box of its own, and the
  // module goes on drawing meanwhile.
  virtual void DeleteObject(ObjectHandle handle) = 0;
  // A person dropped an icon into `folder` (0: the desktop itself) with its cell at `place`
  // (unset: where the display lays it out); false when the host refused it.
  virtual bool DropObject(ObjectHandle handle, ObjectHandle folder, const Place& place) = 0;
  // A folder's window was moved or sized to `window`, kept for the next start.
  virtual void PlaceFolder(ObjectHandle folder, const Place& window) = 0;
  // A person pressed on a folder's window: it comes above the others.
  virtual void RaiseFolder(ObjectHandle folder) = 0;
  // The host ends, as when its program's entry returns.
  virtual void EndHost() = 0;
  // Whether the desktop shows alone (`arvos desktop`): no program's window comes, and a key ends it.
  virtual bool DesktopAlone() = 0;
  // The connection to the graphical session broke, stopped answering or refused a request, or
  // the window was destroyed by another program, after the window opened; called once, on any
  // thread of the module. The module calls nothing else afterwards.
  virtual void Lost(const std::string& why) = 0;
};

// What the module offers.
class GuiScreen {
 public:
  virtual ~GuiScreen() = default;
  // Opens the host window, showing the screen of width x height enlarged by the whole factor
  // `scale` (0: chosen by the monitor), and starts the module's thread; false, with the reason,
  // when the graphical session cannot be opened or does not answer within kAnswerBound.
  virtual bool Start(unsigned width, unsigned height, unsigned scale, std::string* why) = 0;
  // The model or the desktop changed: wakes the thread, which redraws. Any thread.
  virtual void Wake() = 0;
  // A thread began to wait for input: the pointer may change. Any thread.
  virtual void Idle() = 0;
  // Closes the window and waits for the thread to end; false when the thread is stuck in a
  // session that stopped answering (or lost), after Start too: such a screen is never deleted,
  // nor its host, since the thread may wake when the session does.
  virtual bool Finish() = 0;
};

// How long the window's thread may wait for the graphical session (its opening, a round trip)
// before the session counts as no longer answering.
inline constexpr std::chrono::seconds kAnswerBound{5};

// The module's one export: a new screen serving `host`, which outlives it.
inline constexpr const char* kGuiModuleFile = "arvos-gui.so";
inline constexpr const char* kGuiFactorySymbol = "ArvosGuiCreate";
using GuiFactory = GuiScreen* (*)(GuiHost* host);

}  // namespace arvos::display
