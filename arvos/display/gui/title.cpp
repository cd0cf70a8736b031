#include "arvos/display/gui/title.h"

#include "arvos/text/codepage.h"

namespace arvos::display::gui {

namespace {

constexpr const char* kSystem = "Arvos";
constexpr const char* kDesktopAlone = "Arvos desktop";
constexpr const char* kAfterProgram = " \u2014 Arvos";

std::string Blanked(std::string codePage) {
  for (char& c : codePage)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return codePage;
}

}  // namespace

std::string HostTitle(const window::Scene& scene, bool desktopAlone, const std::string& previous) {
  if (desktopAlone) return kDesktopAlone;
  if (const window::SceneFrame* active = scene.Frame(scene.active); active && !active->frame.text.empty())
    return text::ToUtf8(Blanked(active->frame.text)) + kAfterProgram;
  for (auto it = scene.modal.rbegin(); it != scene.modal.rend(); ++it) {
    const window::SceneFrame* frame = scene.Frame(*it);
    if (frame && !frame->frame.text.empty()) return text::ToUtf8(Blanked(frame->frame.text)) + kAfterProgram;
  }
  return previous.empty() ? kSystem : previous;
}

}  // namespace arvos::display::gui
