#include "arvos/display/display.h"

#include <mutex>

#include "arvos/display/gui.h"
#include "arvos/display/headless.h"
#include "arvos/display/tty.h"
#include "arvos/report.h"
#include "arvos/shell.h"
#include "arvos/window/model.h"

namespace arvos::display {
namespace {

std::mutex gMutex;
// Never destroyed at the process's end: window procedures may call the display until the very
// end, after the static destructors have run.
DisplayContext* gDisplay = nullptr;

}  // namespace

// The display of the settings, falling back from the window to the terminal to the headless
// display when one cannot be opened, each fall with a one-line note.
DisplayContext::DisplayContext(const Settings& settings) {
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
  std::string why;
  if (!gui->Start(settings, &why)) {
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

DisplayContext::~DisplayContext() {
  // Calls already on their way keep the display alive until they return; new ones find none.
  window::Model::Get().SetObserver(nullptr);
  if (headless_) {
    SetOpenObserver(nullptr);
    headless_->Stop();
  }
  if (tty_) tty_->Finish();
  if (gui_) gui_->Finish();
}

void DisplayContext::Stop() {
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
