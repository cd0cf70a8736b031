// What every display is to the process: the window model's observer while it lives, started
// from the settings and given back at the end. The terminal, the window and the headless
// display implement it; the display context holds whichever the settings chose.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "arvos/settings.h"
#include "arvos/shell.h"
#include "arvos/window/model.h"

namespace arvos::display {

// What a display does when a desktop object opens (see SetOpenObserver).
using OpenObserverFunction = void (*)(const ShellObject& object);

class Display : public window::ModelObserver {
 public:
  // Takes over what the display shows on and starts its thread; false, with the reason in
  // `why`, when it cannot.
  virtual bool Start(const Settings& settings, std::string* why) = 0;
  // The process is about to end: the person gets back what the display took (the terminal, the
  // screen the window covered), while the display's thread may still be serving.
  virtual void Stop() = 0;
  // Ends the display's thread and waits for it, unless it is stuck; safe to call more than once.
  virtual void Finish() = 0;
  // Whether a thread of the display may still wake in a session that stopped answering and
  // call it: such a display is never deleted.
  virtual bool Stuck() const { return false; }
  // Whether a person sees the desktop on it; the headless display shows only a transcript.
  virtual bool ShowsDesktop() const { return true; }
  // What tells a person that a desktop object opened without a window of its own; none by
  // default, the object's window being what the person sees.
  virtual OpenObserverFunction OpenObserver() const { return nullptr; }

  // Called once, on any thread, when the display's connection breaks after it started; set
  // before Start.
  void OnLost(std::function<void(const std::string&)> lost) { onLost_ = std::move(lost); }

 protected:
  void TellLost(const std::string& why) {
    if (onLost_) onLost_(why);
  }

 private:
  std::function<void(const std::string&)> onLost_;
};

}  // namespace arvos::display
