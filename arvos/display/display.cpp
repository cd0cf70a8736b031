#include "arvos/display/display.h"

#include <mutex>
#include <vector>

#include "arvos/display/gui.h"
#include "arvos/display/headless.h"
#include "arvos/display/tty.h"
#include "arvos/report.h"
#include "arvos/shell.h"
#include "arvos/window/model.h"

namespace arvos::display {
namespace {

// Recursive: a library that ends the process from inside the display's opening reaches
// StopDisplay on the same thread.
std::recursive_mutex gMutex;
// Never destroyed at the process's end: window procedures may call the display until the very
// end, after the static destructors have run.
DisplayContext* gDisplay = nullptr;

// A window whose thread is stuck in a session that stopped answering: its module may still call
// it when the session wakes, so it is never deleted.
void Keep(std::shared_ptr<Gui> gui) {
  static auto* kept = new std::vector<std::shared_ptr<Gui>>;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  kept->push_back(std::move(gui));
}

}  // namespace

// The display of the settings, falling back from the window to the terminal to the headless
// display when one cannot be opened, each fall with a one-line note.
DisplayContext::DisplayContext(const Settings& settings) : settings_(settings) {
  if (settings.display == DisplayKind::kGui) {
    if (StartGui(settings)) return;
    if (TerminalAvailable() && StartTty()) return;
  } else if (settings.display == DisplayKind::kTty) {
    if (StartTty()) return;
  }
  StartHeadless(settings);
}

bool DisplayContext::StartGui(const Settings& settings) {
  auto gui = std::make_shared<Gui>();
  gui->OnLost([this](const std::string& why) { LoseGui(why); });
  std::string why;
  if (!gui->Start(settings, &why)) {
    if (gui->Stuck()) Keep(gui);
    ReportError(why + "; using " + (TerminalAvailable() ? "the terminal display" : "the headless display"));
    return false;
  }
  gui_ = gui;
  window::Model::Get().SetObserver(gui);
  SetOpenObserver(nullptr);
  return true;
}

bool DisplayContext::StartTty() {
  window::Model& model = window::Model::Get();
  model.Change([](window::Windows& windows) { windows.SetUnits(window::DialogUnits{}); });
  auto tty = std::make_shared<Tty>();
  std::string why;
  if (!tty->Start(&why)) {
    ReportError(why + "; using the headless display");
    return false;
  }
  tty_ = tty;
  model.SetObserver(tty);
  SetOpenObserver(nullptr);
  return true;
}

void DisplayContext::StartHeadless(const Settings& settings) {
  window::Model& model = window::Model::Get();
  std::vector<std::string> errors;
  auto actions = ParseActions(settings.answers, &errors);
  for (const auto& error : errors) ReportError("ARVOS_ANSWERS: " + error);
  model.Change([&](window::Windows& windows) {
    windows.SetScreenSize(settings.screenWidth, settings.screenHeight);
    windows.SetUnits(window::DialogUnits{});
  });
  headless_ = std::make_shared<Headless>(std::deque<Action>(actions.begin(), actions.end()));
  model.SetObserver(headless_);
  SetOpenObserver([](const ShellObject& object) { Headless::ObjectOpened(object.title); });
  headless_->Start();
}

// Called once, on a thread of the window's module. The program goes on as if it had been
// started headless from here: a dialog waiting for a person gets the answers left, then its
// defaults.
void DisplayContext::LoseGui(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (stopping_ || headless_) {
    ReportError(why);
    return;
  }
  ReportError(why + "; using the headless display");
  StartHeadless(settings_);
  // What is on the screen now is looked at without waiting for the next change.
  headless_->Changed();
}

DisplayContext::~DisplayContext() {
  std::shared_ptr<Headless> headless;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    headless = headless_;
  }
  // Calls already on their way keep the display alive until they return; new ones find none.
  window::Model::Get().SetObserver(nullptr);
  if (headless) {
    SetOpenObserver(nullptr);
    headless->Stop();
  }
  if (tty_) tty_->Finish();
  if (gui_) {
    gui_->Finish();
    if (gui_->Stuck()) Keep(gui_);
  }
}

void DisplayContext::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (tty_) tty_->Stop();
  // The host window closes with the program, as the terminal is given back.
  if (gui_) gui_->Finish();
}

void StartDisplay() {
  std::lock_guard lock(gMutex);
  if (!gDisplay) gDisplay = new DisplayContext(HostSettings());
}

void StopDisplay() {
  std::lock_guard lock(gMutex);
  if (gDisplay) gDisplay->Stop();
}

void EndDisplay() {
  std::lock_guard lock(gMutex);
  delete gDisplay;
  gDisplay = nullptr;
}

}  // namespace arvos::display
