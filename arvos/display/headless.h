// The headless display: draws nothing, writes what a person would have seen to stderr, and
// takes its input from ARVOS_ANSWERS, acting once the application waits for input. It looks
// only when told: by a change of the model, or by a queue whose thread begins to wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "arvos/display/actions.h"
#include "arvos/display/interface.h"
#include "arvos/window/model.h"

namespace arvos::display {

class Headless : public Display {
 public:
  ~Headless() override { Finish(); }

  // Takes its actions from the settings' answers (reporting those it cannot understand), lays
  // the model out for the settings' screen, and runs the driver on a thread of its own. Never
  // fails.
  bool Start(const Settings& settings, std::string* why) override;
  // Nothing to give back: the transcript is all it shows.
  void Stop() override {}
  void Finish() override;
  bool ShowsDesktop() const override { return false; }
  OpenObserverFunction OpenObserver() const override { return &ObjectOpened; }

  // Takes over from a display that was lost: what `standing` shows (each visible dialog with its
  // texts, a box that is up) is written before any later line of this display, as a person saw
  // it when the other display went. Called before this display is told of anything; the lines
  // are written at the latest by Flush.
  void Hold(const window::Scene& standing);
  void Flush();

  void Changed() override;
  void DialogShown(window::WindowHandle window) override;
  void DialogDismissed(window::WindowHandle window, window::Result result) override;
  void TextChanged(window::WindowHandle window) override;
  void Idle(window::Queue* queue) override;

 private:
  using Clock = std::chrono::steady_clock;
  // What the application had done when a look found nothing to do: the same again means that
  // only the look's own question was answered since.
  struct Seen {
    window::WindowHandle active = 0;
    unsigned long activity = 0;  // of every queue
    std::size_t queues = 0;
    unsigned long changes = 0;
    bool operator==(const Seen&) const = default;
  };

  void Run();
  // One look at the application: acts when the active window waits for input.
  void Step();
  Seen Now(window::WindowHandle active);
  bool AnswerBox(window::WindowHandle box, std::uint32_t style);
  bool ActOnDialog(window::WindowHandle dialog, window::WindowHandle focus, window::Queue* queue);
  bool Apply(window::WindowHandle dialog, const Action& action);
  // A desktop object opened: a person would see its window appear.
  static void ObjectOpened(const ShellObject& object);
  void Poke(bool change);
  // A line of the transcript, after the lines held.
  void Write(const std::string& line);
  static void WriteOut(const std::string& text);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool poked_ = false;
  bool stopping_ = false;
  unsigned long changes_ = 0;  // changes of the model told so far
  std::thread thread_;
  std::mutex writing_;
  std::string held_;  // lines that come before every later one (Hold)

  // The driver's own, on its thread.
  std::deque<Action> actions_;
  window::WindowHandle closeRequested_ = 0;  // the dialog given a close request by default
  std::optional<Seen> idleAt_;                // where the last look found nothing to do
  window::WindowHandle waitDialog_ = 0;      // the dialog that last showed the wait pointer
  Clock::time_point waitPointerUntil_;       // and until when that answer stands
  std::optional<Clock::time_point> lookAgainAt_;
};

}  // namespace arvos::display
