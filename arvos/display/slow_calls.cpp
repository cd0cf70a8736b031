#include "arvos/display/slow_calls.h"

#include <string>

#include "arvos/settings.h"
#include "arvos/window/message_box.h"
#include "arvos/window/window_threads.h"

namespace arvos::display {
namespace {

constexpr const char* kCaption = "Arvos";

void ShowSlowCall(const std::string& text) {
  // A sentence of its own in a box, where stderr's note is a clause after "arvos: ".
  std::string sentence = text + ".";
  if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  // The person is told and can go on: end the program, or wait; the box changes nothing.
  window::RunWindowThread([sentence] {
    window::MessageBox(window::kDesktopWindow, 0, sentence, kCaption, kSlowCallBox,
                       window::box::kOk | window::box::kIconWarning | window::box::kMovable);
  });
}

}  // namespace

void WatchModuleCallsOnScreen(void (*crashed)(const ModuleCall& call, const char* signalName)) {
  WatchModuleCalls({ShowSlowCall, crashed}, HostSettings().hookLimit);
}

}  // namespace arvos::display
