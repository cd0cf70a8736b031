// The static: a text, wrapped where its style says, or a bitmap.
#include <algorithm>
#include <vector>

#include "arvos/display/gui/controls.h"
#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {
namespace {

using window::Window;

// How much closer than the font's own line height wrapped lines may be drawn: the font keeps
// this much blank above its capitals and tall letters.
constexpr int kMostCloser = 3;

// A bitmap pixel for pixel in its palette's own colours, within the clip rectangle. Written
// straight into the 32-bit surface: the logo is tens of thousands of pixels, drawn each frame.
void DrawImage(SDL_Surface* s, const SDL_Rect& at, const window::Bitmap& b) {
  std::vector<Uint32> mapped;
  for (const window::Rgb& rgb : b.palette) mapped.push_back(SDL_MapRGB(s->format, rgb.red, rgb.green, rgb.blue));
  SDL_Rect clip, shown;
  SDL_GetClipRect(s, &clip);
  if (s->format->BytesPerPixel != 4 || !SDL_IntersectRect(&at, &clip, &shown)) return;
  for (int y = shown.y; y < shown.y + shown.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = shown.x; x < shown.x + shown.w; ++x) {
      std::uint8_t index = b.At(static_cast<std::size_t>(x - at.x), static_cast<std::size_t>(y - at.y));
      row[x] = index < mapped.size() ? mapped[index] : 0;
    }
  }
}

void DrawStatic(SDL_Surface* s, const SDL_Rect& r, const Window& c, bool, const Fonts& fonts, const Images& images) {
  if ((c.style & window::kStaticKindMask) == window::kStaticBitmap) {
    const window::StaticState* shown = c.KindState<window::StaticState>();
    std::uint32_t handle = shown ? shown->bitmap : 0;
    const window::Bitmap* b = handle && images.bitmap ? images.bitmap(handle) : nullptr;
    if (!b || b->empty()) return;
    DrawImage(s, ImageRect(r, b->width, b->height), *b);
    return;
  }
  std::vector<std::string> lines = c.style & window::kTextWordBreak ? WrapPixels(fonts.text, c.text, r.w)
                                                                    : std::vector<std::string>{c.text};
  int spacing = fonts.lineHeight;
  int shown = LinesShown(fonts, r.h, static_cast<int>(lines.size()), &spacing);
  for (int i = 0; i < shown && i < static_cast<int>(lines.size()); ++i)
    DrawText(s, fonts.text, r.x, r.y + i * spacing, lines[static_cast<std::size_t>(i)], TextColour(c));
}

}  // namespace

// As many lines as the height holds, and at least the first. When a text has more, the lines are
// drawn closer, by as much as the room the font leaves above its tallest letters, if one more
// then fits: the status line, two lines of the font less a little high, shows both its lines.
int LinesShown(const Fonts& fonts, int height, int lines, int* spacing) {
  int shown = std::max(1, height / fonts.lineHeight);
  *spacing = fonts.lineHeight;
  if (lines <= shown) return shown;
  int closer = (height - fonts.lineHeight) / shown;
  if (closer < fonts.lineHeight - kMostCloser) return shown;
  *spacing = closer;
  return shown + 1;
}

extern constinit const ControlLook kStaticLook{.kind = window::WindowKind::kStatic, .draw = DrawStatic};

}  // namespace arvos::display::gui
