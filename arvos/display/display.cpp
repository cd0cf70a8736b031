#include "arvos/display/display.h"

#include <mutex>

#include "arvos/display/headless.h"
#include "arvos/display/tty.h"
#include "arvos/report.h"
#include "arvos/settings.h"
#include "arvos/shell.h"
#include "arvos/window/model.h"

namespace arvos::display {
namespace {

Tty* gTty = nullptr;

}  // namespace

void StartDisplay() {
  static std::once_flag once;
  std::call_once(once, [] {
    const Settings& settings = HostSettings();
    window::Model& model = window::Model::Get();
    if (settings.display == DisplayKind::kTty) {
      // Lives as long as the process, like the model it draws.
      auto* tty = new Tty;
      std::string why;
      if (tty->Start(&why)) {
        gTty = tty;
        model.SetObserver(tty);
        SetOpenObserver(nullptr);
        return;
      }
      ReportError(why + "; using the headless display");
    }
    std::vector<std::string> errors;
    auto actions = ParseActions(settings.answers, &errors);
    for (const auto& error : errors) ReportError("ARVOS_ANSWERS: " + error);
    {
      std::lock_guard lock(model.Lock());
      model.screenWidth = settings.screenWidth;
      model.screenHeight = settings.screenHeight;
    }
    // Lives as long as the process: window procedures may call it until the very end.
    auto* headless = new Headless(std::deque<Action>(actions.begin(), actions.end()));
    model.SetObserver(headless);
    SetOpenObserver([](const ShellObject& object) { Headless::ObjectOpened(object.title); });
    headless->Start();
  });
}

void StopDisplay() {
  if (gTty) gTty->Stop();
}

}  // namespace arvos::display
