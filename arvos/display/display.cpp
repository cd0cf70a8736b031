#include "arvos/display/display.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "arvos/display/gui.h"
#include "arvos/display/headless.h"
#include "arvos/display/host_life.h"
#include "arvos/display/interface.h"
#include "arvos/display/recorder.h"
#include "arvos/display/tty.h"
#include "arvos/host.h"
#include "arvos/report.h"
#include "arvos/shell.h"
#include "arvos/window/dialog.h"
#include "arvos/window/model.h"
#include "arvos/window/window_threads.h"

namespace arvos::display {
namespace {

// Recursive: a library that ends the process from inside the display's opening reaches
// StopDisplay on the same thread.
std::recursive_mutex gMutex;
// Never destroyed at the process's end: window procedures may call the display until the very
// end, after the static destructors have run.
DisplayContext* gDisplay = nullptr;

// The desktop shown alone: what its waiting command learns of a lost display.
std::atomic<bool> gDesktopAlone{false};
std::mutex gAloneMutex;
std::condition_variable gAloneLost;
bool gAloneDisplayLost = false;

bool AloneDisplayLost() {
  std::lock_guard lock(gAloneMutex);
  return gAloneDisplayLost;
}

// A display whose thread is stuck in a session that stopped answering: it may still call the
// display when the session wakes, so it is never deleted.
void Keep(std::shared_ptr<Display> display) {
  static auto* kept = new std::vector<std::shared_ptr<Display>>;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  kept->push_back(std::move(display));
}

struct Kind {
  DisplayKind kind;
  const char* name;  // in the note of a fall to it
  std::shared_ptr<Display> (*make)();
};

const Kind kKinds[] = {
    {DisplayKind::kGui, "the graphical display", []() -> std::shared_ptr<Display> { return std::make_shared<Gui>(); }},
    {DisplayKind::kTty, "the terminal display", []() -> std::shared_ptr<Display> { return std::make_shared<Tty>(); }},
    {DisplayKind::kHeadless, "the headless display",
     []() -> std::shared_ptr<Display> { return std::make_shared<Headless>(); }},
};

// The row of a display; the headless display's for a kind without one.
const Kind& KindOf(DisplayKind kind) {
  for (const Kind& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[std::size(kKinds) - 1];
}

// The displays to try for the settings, in order: the window falls to the terminal when there
// is one, and every display to the headless one, which always starts.
std::vector<DisplayKind> Choices(const Settings& settings) {
  switch (settings.display) {
    case DisplayKind::kGui:
      if (TerminalAvailable()) return {DisplayKind::kGui, DisplayKind::kTty, DisplayKind::kHeadless};
      return {DisplayKind::kGui, DisplayKind::kHeadless};
    case DisplayKind::kTty: return {DisplayKind::kTty, DisplayKind::kHeadless};
    default: return {DisplayKind::kHeadless};
  }
}

}  // namespace

// The first display of the settings' choices that starts, each fall with a one-line note.
DisplayContext::DisplayContext(const Settings& settings) : settings_(settings) {
  std::vector<DisplayKind> choices = Choices(settings);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    std::shared_ptr<Display> display = KindOf(choices[i]).make();
    display->OnLost([this](const std::string& why) { Lose(why); });
    std::string why;
    bool last = i + 1 == choices.size();
    if (display->Start(settings, &why) || last) {
      Use(std::move(display));
      Record(choices[i]);
      return;
    }
    if (display->Stuck()) Keep(display);
    ReportError(why + "; using " + KindOf(choices[i + 1]).name);
  }
}

// Only a person's display records: the headless display's actions are the answers already.
void DisplayContext::Record(DisplayKind kind) {
  if (settings_.recordPath.empty()) return;
  if (kind == DisplayKind::kHeadless) {
    ReportError("ARVOS_RECORD: the headless display takes no person's input; nothing is recorded");
    return;
  }
  StartRecording(settings_.recordPath);
  recording_ = true;
}

void DisplayContext::Use(std::shared_ptr<Display> display) {
  display_ = display;
  window::Model::Get().SetObserver(display);
  SetOpenObserver(display->OpenObserver());
}

// Called once, on a thread of the lost display. The program goes on as if it had been started
// headless from here: a dialog waiting for a person gets the answers left, then its defaults.
// The desktop shown alone has no headless form: its waiting command is told, and ends.
void DisplayContext::Lose(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (stopping_ || lost_) {
    ReportError(why);
    return;
  }
  lost_ = std::exchange(display_, nullptr);
  if (gDesktopAlone) {
    // Nothing is left to show the desktop on: its command ends, once told below.
    ReportError(why + "; the desktop ends");
  } else {
    ReportError(why + "; using " + KindOf(DisplayKind::kHeadless).name);
    auto headless = std::make_shared<Headless>();
    std::string unused;
    headless->Start(settings_, &unused);
    // The transcript begins with the screen as the person last saw it, a text set just before
    // included: the lost display wrote none of it.
    window::Model::Get().HandOver(headless, [&](const window::Scene& standing) { headless->Hold(standing); });
    display_ = headless;
    headless->Flush();
    SetOpenObserver(headless->OpenObserver());
    // What is on the screen now is looked at without waiting for the next change.
    headless->Changed();
  }
  std::lock_guard alone(gAloneMutex);
  gAloneDisplayLost = true;
  gAloneLost.notify_all();
}

bool DisplayContext::ShowsDesktop() {
  std::lock_guard lock(mutex_);
  return display_ && display_->ShowsDesktop();
}

void DisplayContext::Redraw() {
  std::lock_guard lock(mutex_);
  if (display_) display_->Changed();
}

DisplayContext::~DisplayContext() {
  std::shared_ptr<Display> shown, lost;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    shown = display_;
    lost = lost_;
  }
  if (recording_) StopRecording();
  // Calls already on their way keep the display alive until they return; new ones find none.
  window::Model::Get().SetObserver(nullptr);
  SetOpenObserver(nullptr);
  for (const auto& display : {shown, lost}) {
    if (!display) continue;
    display->Finish();
    if (display->Stuck()) Keep(display);
  }
}

void DisplayContext::Stop() {
  std::shared_ptr<Display> shown, lost;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    shown = display_;
    lost = lost_;
  }
  if (shown) shown->Stop();
  if (lost) lost->Stop();
  // The last action goes to a recording stream only now that no more can follow it.
  if (recording_) StopRecording();
}

void StartDisplay() {
  std::lock_guard lock(gMutex);
  if (!gDisplay) gDisplay = new DisplayContext(HostSettings());
}

void StopDisplay() {
  std::lock_guard lock(gMutex);
  if (gDisplay) gDisplay->Stop();
}

bool ShowDesktopAlone() {
  // No program comes: the keys are the desktop's.
  window::WindowActivate(0);
  StartDisplay();
  {
    std::lock_guard lock(gMutex);
    // A display lost before the desktop was shown has said so already.
    if (!gDisplay->ShowsDesktop()) return AloneDisplayLost();
    gDesktopAlone = true;
    // Drawn again: the desktop alone shows what it takes keys with (the terminal's selection),
    // and the display may have drawn before it knew.
    gDisplay->Redraw();
  }
  std::unique_lock lock(gAloneMutex);
  gAloneLost.wait(lock, [] { return gAloneDisplayLost; });
  return true;
}

bool DesktopAlone() { return gDesktopAlone; }

void EndDesktopAlone(int code) { EndHostProcess(code); }

void EndDisplay() {
  std::lock_guard lock(gMutex);
  delete gDisplay;
  gDisplay = nullptr;
}

}  // namespace arvos::display
