/*
 * Chooses the host window's title from a scene and turns UTF-8 into Latin-1 for X's older title
 * property. Neither function keeps state: the caller hands the last title back in as `previous`.
 * Window texts are blanked as code page bytes first and only then converted to UTF-8.
 */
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

std::string Latin1Of(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    // How many bytes follow the lead byte; -1 marks a stray continuation byte or one that starts
    // no sequence.
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : -1;
    bool whole = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
    // For the bytes C3 A9 one byte follows, so C3 & 1F gives 3, and 3 << 6 | 29 gives E9, "é".
    char32_t c = whole ? (extra == 0 ? byte : byte & (0x3F >> extra)) : 0;
    for (int k = 1; whole && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    if (!whole) {
      out += '?';
      // Steps over one byte only, so that a sound character right after a damaged one is still
      // read.
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (c < 0x100) out += static_cast<char>(c);
    else if (c >= 0x2010 && c <= 0x2015) out += '-';
    else out += '?';
  }
  return out;
}

}  // namespace arvos::display::gui
