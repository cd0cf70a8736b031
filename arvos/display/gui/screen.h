// The module's screen: the host window, its thread and the person's input.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arvos/display/gui_module.h"
#include "arvos/display/gui/render.h"
#include "arvos/display/gui/watchdog.h"

namespace arvos::display::gui {

class Screen : public GuiScreen {
 public:
  explicit Screen(GuiHost* host) : host_(host) {}
  ~Screen() override { Finish(); }

  bool Start(unsigned width, unsigned height, unsigned scale, std::string* why) override;
  void Wake() override;
  void Idle() override;
  bool Finish() override;

  // The connection broke, stopped answering or refused a request, or the window is gone: the
  // host is told once, and the window's thread is given up. Any thread.
  void Lose(const std::string& why);
  // The X server refused a request; `missingWindow` is the window it named as not existing.
  void Refused(const std::string& error, unsigned long missingWindow);

 private:
  bool Open(std::string* why);
  // Whether the window's thread has been given up: it must not go on once it returns.
  bool GivenUp() const { return lost_; }
  void Close();
  void Run();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleText(const char* utf8);
  void HandleClick(int x, int y, int clicks);
  // The desktop's input (desktop_input.cpp).
  ScreenState State() const;
  DesktopView ShownDesktop() const;
  void KeepCascade();
  // The topmost frame under a point, or null.
  const window::SceneFrame* FrameAt(int x, int y) const;
  bool OnFrame(int x, int y) const;
  void TakeKeys();
  void LetGo();
  void ForgetGone();
  void Select(ObjectHandle handle);
  void PressIcon(const DesktopIcon& icon, const SDL_Rect& cell, int x, int y, int clicks);
  void HandleDesktopPress(int x, int y, int clicks);
  void HandlePointerMove(int x, int y);
  void HandleRelease(int x, int y);
  void HandleRightPress(int x, int y);
  void ChooseFromIconMenu(int item);
  bool HandleDesktopKey(SDL_Keycode code, Uint16 mods);
  bool MoveSelection(int step, bool rows);
  // Tab: the next list (the desktop's column, then each open folder's window, and round again;
  // Shift+Tab the other way), its window raised and its first object selected.
  bool NextList(bool backwards);
  // An arrow with nothing selected: the first object of the list the keys act on.
  bool SelectFirst();
  void HandleFolderScrollClick(int index, const OpenFolder& folder, int x, int y);
  void HandleWheel(int x, int y, int rows);
  bool HandleFolderKey(SDL_Keycode code);
  void ScrollFolder(int index, const OpenFolder& folder, int firstRow);
  bool ToScreen(int windowX, int windowY, int* x, int* y, bool clamp = false) const;
  void Paste();
  void Redraw();
  // Flashes the field that refused a key, once for each refusal the scene counts.
  void ShowRefusal();
  // The host window's title follows what runs in it.
  void UpdateTitle();
  // F11 and Alt+Enter: the whole monitor, the screen as large as it fits, and back.
  void ToggleFullscreen();
  bool Fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN; }
  // The whole factor the window opens with: the one asked for, else the monitor's choice.
  unsigned OpeningScale();
  // Makes the way pixels reach the host window: a renderer where a GPU draws, else the
  // window's own framebuffer; false when neither can be made.
  bool OpenOutput();
  // Puts the changed rectangles of the screen into the host window and shows them.
  void Upload(const std::vector<SDL_Rect>& rects);
  // Shows the whole screen again, as after the host window was uncovered or resized.
  void Present();
  void PresentFramebuffer(const std::vector<SDL_Rect>* rects);
  // For the benchmarks: notes an input, and the first frame that shows its effect.
  void NoteInput();
  void NoteFrame(double cpuMs);
  void NoteFirstFrameClock();
  void WriteStats();
  void UpdatePointer();
  void SetIcons();
  const window::Bitmap* BitmapOf(std::uint32_t handle);
  void Push(Uint32 type, std::atomic<bool>* once = nullptr, bool probe = false);
  // When the waker next looks whether the waiting window's thread is due a probe.
  Watchdog::Clock::time_point ProbeDue();
  // Asks the waker to wake the window's thread, or to end it.
  void Ask(bool quit);
  void RunWaker();
  // Ends the waker; one stuck in a session that stopped answering is left.
  void StopWaker();

  GuiHost* host_;
  unsigned width_ = 1024, height_ = 768;
  unsigned scale_ = 0;  // as asked; 0: the monitor's choice
  std::string title_;   // the host window's, UTF-8
  std::thread thread_;
  // The opening's outcome, handed from the window's thread to Start: empty for success.
  std::mutex openMutex_;
  std::condition_variable openWake_;
  bool openDone_ = false, started_ = false, ended_ = false;
  std::string openWhy_;
  std::atomic<bool> lost_{false};
  // The X window that shows the host window, once it is made; read by whichever thread is told
  // of a refused request.
  std::atomic<unsigned long> xwindow_{0};
  std::unique_ptr<Watchdog> watchdog_;
  // Wakes reach the window's thread through the X server (SDL sends one for each pushed event);
  // a thread of the module's own sends them, so that no thread of the host ever waits on the
  // server or meets its broken connection.
  std::thread waker_;
  std::mutex wakerMutex_;
  std::condition_variable wakerWake_;
  bool wantWake_ = false, wantQuit_ = false, wakerEnd_ = false;
  // ready_ is set and cleared, and events are pushed, under eventsMutex_: a push from the waker
  // must not meet SDL being shut down on the window's thread.
  std::mutex eventsMutex_;
  bool ready_ = false;
  bool waiting_ = false;  // the window's thread waits in SDL for an event
  Watchdog::Clock::time_point waitingSince_;  // and since when
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> dirty_{true};
  Uint32 wakeEvent_ = 0, quitEvent_ = 0;
  SDL_Window* window_ = nullptr;
  // Null where the window's framebuffer is drawn into directly.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* titleIcon_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* wait_ = nullptr;
  Fonts fonts_;
  SDL_Rect shown_{0, 0, 0, 0};  // where the screen lies in the host window
  window::Scene scene_;  // as the screen shows it
  bool whole_ = true;     // the next frame draws the whole screen
  ScreenState drawnState_;  // as the screen shows it
  DesktopView hostDesktop_;  // as the host last gave it
  DesktopView desktop_;      // as the screen shows it: the host's, with what the pointer holds
  std::uint64_t desktopStamp_ = ~0ull;
  std::map<std::uint32_t, window::Bitmap> bitmaps_;
  bool menuOpen_ = false;
  std::map<ObjectHandle, int> folderRows_;  // the first row each folder shows
  ObjectHandle keyFolder_ = 0;              // the folder clicked last, which the scroll keys move
  // A press of the left button on the desktop, until its release: on an icon, on a folder
  // window's title bar (a move) or on its right or bottom edge (a resize).
  struct Press {
    enum Kind { kNone, kIcon, kMove, kResize } kind = kNone;
    ObjectHandle handle = 0;
    int x = 0, y = 0;    // where it was pressed
    SDL_Rect start{};    // the icon's cell or the folder window then
    unsigned edges = 0;  // a resize's ResizeEdge
    bool moved = false;  // past kDragStart: a drag, not a click
  };
  Press press_;
  std::map<ObjectHandle, Place> livePlaces_;  // folder windows being moved or sized
  std::map<ObjectHandle, Place> livePlacesDrawn_;
  std::map<ObjectHandle, Place> cascade_;     // where each folder window never placed first showed
  ObjectHandle selected_ = 0;
  ObjectHandle dropTarget_ = 0;  // where the dragged icon would land, as its last move found
  DraggedIcon dragged_;
  IconMenu iconMenu_;
  bool dropText_ = false;    // the text of a key already taken as a key of its own follows
  bool askPointer_ = true;   // something happened that may change the pointer
  bool waitShown_ = false;
  unsigned long frames_ = 0;
  unsigned long refusalsShown_ = 0;
  double openingMs_ = 0;  // processor time the thread took to open the window
  double frameMs_ = 0;    // processor time of all frames
  double firstFrameMs_ = 0;
  // An input whose effect is not shown yet: when it came, the frames drawn then, and the active
  // frame as it was.
  bool stats_ = false;  // ARVOS_GUI_STATS names a file for them
  bool inputPending_ = false;
  double inputAt_ = 0;
  unsigned long inputFrames_ = 0;
  std::optional<window::SceneFrame> inputFrame_;
  unsigned long inputs_ = 0, inputFramesTotal_ = 0;
  double inputMsTotal_ = 0;
};

}  // namespace arvos::display::gui
