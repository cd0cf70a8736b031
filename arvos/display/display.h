// Displays show the window model to a person and turn their input into raw messages. One is
// chosen by ARVOS_DISPLAY when the process first opens the window system.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "arvos/settings.h"

namespace arvos::display {

class Display;

// One display of the process, chosen and started from the settings: the model's observer while
// it lives. A test may make one after another in one process; only one at a time watches the
// model.
class DisplayContext {
 public:
  explicit DisplayContext(const Settings& settings);
  // Lets go of the model and stops the display's thread; the terminal is given back.
  ~DisplayContext();
  DisplayContext(const DisplayContext&) = delete;
  DisplayContext& operator=(const DisplayContext&) = delete;

  // Gives the terminal back as it was found; the process is about to end.
  void Stop();
  // Whether the display in use shows the desktop to a person.
  bool ShowsDesktop();
  // Asks the display to draw again: it shows something that the model does not hold.
  void Redraw();

 private:
  // Makes `display` the model's observer and the shell's.
  void Use(std::shared_ptr<Display> display);
  // Starts ARVOS_RECORD's recording when the display of `kind` is a person's.
  void Record(DisplayKind kind);
  // The display is lost (its connection broke or stopped answering, its window went): the
  // headless display takes over, unless the desktop is shown alone, whose command then ends.
  void Lose(const std::string& why);

  const Settings& settings_;
  std::mutex mutex_;  // the headless display may take over on the lost display's thread
  bool stopping_ = false;
  std::shared_ptr<Display> display_;
  // The display whose connection broke, until the context ends: its threads may still call it.
  std::shared_ptr<Display> lost_;
  bool recording_ = false;
};

// Starts the display of the settings, unless the process has one.
void StartDisplay();

// Gives the terminal back as it was found; the process is about to end.
void StopDisplay();

// Shows the desktop alone, with no program, on the display of the settings: returns only when
// that display shows no desktop (false; the headless display) or its connection is lost (true).
// A person ends it by closing the host window, or with q in the terminal, which ends the
// process as a program's end does.
bool ShowDesktopAlone();
// Whether the process shows the desktop alone; a key with no window to take it may then end it.
bool DesktopAlone();
// Gives the terminal back and ends the process with `code`, as a program's end does: no static
// destructor runs under the display's threads.
[[noreturn]] void EndDesktopAlone(int code);

// Ends the process's display, so that the next StartDisplay starts one from the settings of
// that moment. For tests, while no window is up.
void EndDisplay();

}  // namespace arvos::display
