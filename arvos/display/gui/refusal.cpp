/*
 * Locates the field that refused a key and inverts pixels to make it flash. The rectangle comes
 * from the shared window geometry, so it matches the drawn field. The second inversion restores
 * the picture only if nothing draws there in between.
 */
#include "arvos/display/gui/refusal.h"

#include <algorithm>
#include <cstdint>

#include "arvos/display/gui/look.h"

namespace arvos::display::gui {

SDL_Rect RefusedFieldRect(const window::Scene& scene) {
  if (!scene.refusedField) return {};
  for (const window::SceneFrame& shown : scene.frames)
    for (const window::Window& control : shown.controls)
      if (control.handle == scene.refusedField && control.Visible())
        return FieldFrameRect(ControlRect(ClientRect(scene, shown.frame), shown.frame, control), control);
  return {};
}

void TurnOver(SDL_Surface* surface, const SDL_Rect& rect) {
  SDL_Rect whole{0, 0, surface->w, surface->h}, cut{};
  // Other pixel sizes are left alone, and the cut keeps the loops inside the surface's memory.
  if (surface->format->BytesPerPixel != 4 || !SDL_IntersectRect(&rect, &whole, &cut)) return;
  // The colour bits alone: an alpha or padding byte keeps its meaning.
  const std::uint32_t colours = surface->format->Rmask | surface->format->Gmask | surface->format->Bmask;
  for (int y = cut.y; y < cut.y + cut.h; ++y) {
    // The pitch counts bytes, so the row is found before the cast to pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    // With eight bits a channel, 0xC0 becomes 0x3F, and the same step turns it back.
    std::for_each(row + cut.x, row + cut.x + cut.w, [&](std::uint32_t& pixel) { pixel ^= colours; });
  }
}

}  // namespace arvos::display::gui
