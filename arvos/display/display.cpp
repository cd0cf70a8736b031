#include "arvos/display/display.h"

#include <mutex>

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

DisplayContext::DisplayContext(const Settings& settings) {
  window::Model& model = window::Model::Get();
  if (settings.display == DisplayKind::kTty) {
    auto tty = std::make_shared<Tty>();
    std::string why;
    if (tty->Start(&why)) {
      tty_ = tty;
      model.SetObserver(tty);
      SetOpenObserver(nullptr);
      return;
    }
    ReportError(why + "; using the headless display");
  }
  std::vector<std::string> errors;
  auto actions = ParseActions(settings.answers, &errors);
  for (const auto& error : errors) ReportError("ARVOS_ANSWERS: " + error);
  model.Change([&](window::Windows& windows) { windows.SetScreenSize(settings.screenWidth, settings.screenHeight); });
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
}

void DisplayContext::Stop() {
  if (tty_) tty_->Stop();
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
