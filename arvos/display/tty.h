// The terminal display: draws the window model with ncurses (wide characters) from a thread
// of its own, and turns keys and mouse clicks into raw input for the window system.
//
// Dialog units map to cells: 4 horizontal units a column, 8 vertical units a row; a cell counts
// as 8 x 16 pixels, so the screen is (columns x 8) by (rows x 16) pixels.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "arvos/window/bitmap.h"
#include "arvos/window/model.h"

namespace arvos::display {

class Tty : public window::ModelObserver {
 public:
  // Takes over the terminal; false when it cannot (no terminal).
  bool Start();
  // Gives the terminal back as it was; safe to call more than once and from a signal handler's
  // path at the end.
  void Stop();

  void Changed() override;
  void Idle() override { Changed(); }

 private:
  // Where a frame lies on the screen, in cells: its client area and the box around it.
  struct Placement {
    int top = 0, left = 0;          // the box's top left cell
    int clientRows = 0, clientCols = 0;
  };
  // The cells a control is drawn on.
  struct Area {
    int row = 0, col = 0, rows = 1, cols = 1;
    bool Holds(int r, int c) const { return r >= row && r < row + rows && c >= col && c < col + cols; }
  };

  void Run();
  void Draw();
  void DrawFrame(window::Window& frame);
  void DrawControl(const Placement& at, window::Window& frame, window::Window& control);
  void DrawBitmap(const Placement& at, const window::Window& control, int row, int col, int rows, int cols);
  void DrawMenu(window::Window& frame);
  bool HandleInput(int key, bool isKeyCode);
  void HandleClick(int row, int col);
  void UpdatePointer();
  Placement PlaceOf(const window::Window& frame) const;
  Area AreaOf(const Placement& at, const window::Window& control) const;
  void UpdateScreenSize();

  std::mutex cursesMutex_;  // every ncurses call happens under it
  std::atomic<bool> dirty_{true};
  std::atomic<bool> stopped_{false};
  bool started_ = false;
  bool menuOpen_ = false;
  bool busy_ = false;
  int screenRows_ = 24, screenCols_ = 80;
  std::map<std::uint32_t, window::Bitmap> bitmaps_;  // decoded once, by handle
  int cursorRow_ = -1, cursorCol_ = -1;
};

}  // namespace arvos::display
