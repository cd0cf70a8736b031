// The headless display: draws nothing, writes what a person would have seen to stderr, and
// takes its input from ARVOS_ANSWERS, acting once the application waits for input.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "arvos/display/actions.h"
#include "arvos/window/model.h"

namespace arvos::display {

class Headless : public window::ModelObserver {
 public:
  explicit Headless(std::deque<Action> actions);

  void Changed() override;
  void DialogShown(window::WindowHandle window) override;
  void DialogDismissed(window::WindowHandle window, window::Result result) override;
  void TextChanged(window::WindowHandle window) override;
  void Idle() override;

  // A desktop object opened: a person would see its window appear.
  static void ObjectOpened(const std::string& title);

  // Runs the driver on a thread of its own for the rest of the process.
  void Start();

  // One look at the application: acts when the active window waits for input. Returns true
  // when it acted.
  bool Step();

 private:
  struct Waiting;
  bool ActiveWaits(window::WindowHandle* active, bool* isBox);
  bool AnswerBox(window::WindowHandle box);
  bool ActOnDialog(window::WindowHandle dialog);
  bool Apply(window::WindowHandle dialog, const Action& action);
  static void Write(const std::string& line);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool poked_ = false;
  std::deque<Action> actions_;
  window::WindowHandle closeRequested_ = 0;  // the dialog given a close request by default
  int settled_ = 0;                          // consecutive looks at the same waiting window
  window::WindowHandle lastActive_ = 0;
  window::WindowHandle waitDialog_ = 0;                    // the dialog that last showed the wait pointer
  std::chrono::steady_clock::time_point waitPointerUntil_;  // and until when that answer stands
};

}  // namespace arvos::display
