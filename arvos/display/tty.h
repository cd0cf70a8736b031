// The terminal display: draws the window model with ncurses (wide characters) from a thread
// of its own, and turns keys and mouse clicks into raw input for the window system.
//
// A cell counts as kCellWidth x kCellHeight pixels of the model, so the screen is that many
// times its columns and rows.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "arvos/display/desktop.h"
#include "arvos/display/desktop_controller.h"
#include "arvos/display/interface.h"
#include "arvos/display/tty_controls.h"
#include "arvos/display/wait_pointer.h"
#include "arvos/window/bitmap.h"
#include "arvos/window/model.h"

namespace arvos::display {

// One terminal cell in pixels of the window model.
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
// The desktop's column of titles: the widest title shown whole.
inline constexpr int kDesktopColumnCols = 16;

class Tty : public Display {
 public:
  // Takes over the terminal; false, with the reason in `why`, when it cannot: no terminal, a
  // terminal type without a description, or one that cannot move its cursor.
  bool Start(const Settings& settings, std::string* why) override;
  // Gives the terminal back as it was, once the display thread is not drawing; safe to call
  // more than once.
  void Stop() override;
  // The same from a fatal signal's handler, which cannot wait for the display thread.
  void StopOnSignal();
  // Stops and waits for the display's thread to end.
  void Finish() override;
  ~Tty() override;

  void Changed() override;
  void Idle(window::Queue* queue) override;
  // Wakes the display's thread; safe in a signal's handler.
  void Wake();

 private:
  static std::string GiveBackSequences();
  // Where a frame lies on the screen, in cells: its client area and the box around it.
  struct Placement {
    int top = 0, left = 0;          // the box's top left cell
    int clientRows = 0, clientCols = 0;
  };
  // The cells a control is drawn on.
  using Area = CellArea;
  // What the terminal can show, learnt once at the start.
  using Abilities = TerminalAbilities;
  // The system menu's box, under the frame's menu mark, and its one item.
  struct MenuPlace {
    Area box, item;
  };

  void Run();
  // Reads every key and mouse event that has arrived.
  void ReadInput();
  // Sleeps until the terminal has input, the display is woken, or `timeoutMs` (-1: no limit).
  void WaitForWork(int timeoutMs);
  void Draw();
  void DrawFrame(const window::Scene& scene, const window::SceneFrame& frame);
  void DrawControl(const Placement& at, const window::Window& control, bool focused);
  void DrawBitmap(std::uint32_t bitmap, const Area& area);
  void DrawMenu(const window::Scene& scene, const window::SceneFrame& frame);
  void DrawSizeNotice(const window::Scene& scene, const window::Window& active);
  // Reads the desktop again when it changed since the last look.
  void RefreshDesktop();
  void DrawDesktop(const window::Scene& scene);
  void DrawFolder(const OpenFolder& folder, int top, int left, int rows, int cols, bool hasKeys);
  bool HandleDesktopClick(const window::Scene& scene, int row, int col, bool twice);
  bool ClickTitle(int row, int col, bool twice);
  // The wheel over a folder's box that no dialog covers scrolls its list by `step` rows.
  bool HandleDesktopWheel(const window::Scene& scene, int row, int col, int step);
  // The topmost frame drawn over a cell, or null.
  const window::SceneFrame* FrameAt(const window::Scene& scene, int row, int col) const;
  bool Covered(const window::Scene& scene, int row, int col) const;
  // A key while the desktop has the keys (tty_desktop_keys.cpp); false for one it passes over.
  bool HandleDesktopKey(const DesktopKey& key);
  void DrawDesktopMenu();
  // A click while the desktop's menu is open: a row is chosen, anywhere else closes it.
  void HandleDesktopMenuClick(int row, int col);
  const window::Bitmap& BitmapOf(std::uint32_t handle);
  MenuPlace MenuPlaceOf(const Placement& at) const;
  bool HandleInput(int key, bool isKeyCode);
  void HandleClick(int row, int col, bool twice);
  void UpdatePointer();
  Placement PlaceOf(const window::Scene& scene, const window::Window& frame) const;
  Area AreaOf(const Placement& at, const window::Window& control) const;
  void UpdateScreenSize();

  std::mutex cursesMutex_;  // every ncurses call happens under it
  std::atomic<bool> dirty_{true};
  std::atomic<bool> stopped_{false};
  // Signalled by every change of the model and every queue that begins to wait: the display's
  // thread sleeps on it and on the terminal together.
  int wakeFd_ = -1;
  bool inputGone_ = false;  // the terminal hung up: only the wake is waited on
  // The dialog is asked for its pointer only as the one rule says; `busy` shows its answer.
  WaitPointer pointer_;
  bool started_ = false;
  // The terminal drawn on: stdout, or the controlling terminal opened for it (kept open for the
  // process's life, as the terminal library holds on to it).
  int terminalFd_ = STDOUT_FILENO;
  // The controlling terminal when stdin or stdout is not one; closed when the display goes.
  std::unique_ptr<FILE, int (*)(FILE*)> terminal_{nullptr, &std::fclose};
  // What gives the terminal back without the terminal library, for a fatal signal's handler:
  // the terminal's own sequences, read when it was taken over, and the modes it had then.
  std::string giveBack_;
  termios shellModes_{};
  bool haveShellModes_ = false;
  bool menuOpen_ = false;
  bool busy_ = false;
  int screenRows_ = 24, screenCols_ = 80;
  bool sized_ = false;  // the screen has had a size: later sizes move the frames along
  Abilities can_;
  std::map<std::uint32_t, window::Bitmap> bitmaps_;  // decoded once, by handle
  int cursorRow_ = -1, cursorCol_ = -1;
  // The desktop as last read, on the display's thread, and where its folders' close marks are.
  DesktopView desktop_;
  std::uint64_t desktopVersion_ = 0;
  unsigned long refusalsShown_ = 0;  // the fields' refusals the terminal has shown
  bool desktopRead_ = false;
  std::vector<std::pair<ObjectHandle, Area>> closeMarks_;
  // Each folder box's list as drawn: where it lies, its scroll marks and the first item shown.
  struct FolderList {
    ObjectHandle handle = 0;
    Area box, up, down;
    int first = 0, shown = 0, items = 0;
  };
  std::vector<FolderList> folderLists_;
  // What the desktop's keys and clicks do, the same in every display; it acts through the
  // host's desktop actions.
  class Commands : public DesktopCommands {
   public:
    bool Open(ObjectHandle object) override;
    void AskToDelete(ObjectHandle object) override;
    bool Drop(ObjectHandle object, ObjectHandle folder, const Place& place) override;
    void CloseFolder(ObjectHandle folder) override;
    void RaiseFolder(ObjectHandle folder) override;
    void EndDesktop() override;
  };
  Commands commands_;
  DesktopController desktopInput_{&commands_};
  Area selectionDrawn_;  // where the selection stood when last drawn; empty when hidden
  Area menuBox_;         // where the desktop's menu was last drawn
  std::thread thread_;
};

}  // namespace arvos::display
