#include "arvos/display/display.h"

#include <mutex>

#include "arvos/display/headless.h"
#include "arvos/report.h"
#include "arvos/settings.h"
#include "arvos/shell.h"
#include "arvos/window/model.h"

namespace arvos::display {

void StartDisplay() {
  static std::once_flag once;
  std::call_once(once, [] {
    const Settings& settings = HostSettings();
    if (settings.display == DisplayKind::kTty)
      ReportError("the terminal display is not available in this build; using the headless display");
    std::vector<std::string> errors;
    auto actions = ParseActions(settings.answers, &errors);
    for (const auto& error : errors) ReportError("ARVOS_ANSWERS: " + error);
    window::Model& model = window::Model::Get();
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
  // The headless display holds nothing of the terminal's.
}

}  // namespace arvos::display
