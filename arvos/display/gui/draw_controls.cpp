// The controls: static texts and bitmaps, entry fields, check boxes and push buttons.
#include <algorithm>
#include <vector>

#include "arvos/display/gui/paint.h"
#include "arvos/display/gui/render.h"

namespace arvos::display::gui {
namespace {

using window::Window;
using window::WindowKind;

SDL_Color TextColour(const Window& c) { return c.Enabled() ? colour::kText : colour::kGreyText; }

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

namespace {

void DrawStatic(SDL_Surface* s, const SDL_Rect& r, const Window& c, const Fonts& fonts, const Images& images) {
  if ((c.style & window::kStaticKindMask) == window::kStaticBitmap) {
    const window::Bitmap* b = c.bitmap && images.bitmap ? images.bitmap(c.bitmap) : nullptr;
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

void DrawField(SDL_Surface* s, const SDL_Rect& r, const Window& c, bool focused, const Fonts& fonts) {
  SDL_Rect frame = FieldFrameRect(r, c);
  Fill(s, frame, c.Enabled() ? colour::kField : colour::kFace);
  Sunken(s, frame);
  SDL_Rect inside = FieldTextRect(r, c);
  Clip clip(s, inside);
  std::size_t first = FieldFirstShown(fonts, c, inside.w);
  std::size_t caret = std::min(c.caret, c.text.size());
  std::size_t from = std::min(caret, std::min(c.anchor, c.text.size())), to = std::max(caret, std::min(c.anchor, c.text.size()));
  int top = inside.y + (inside.h - fonts.lineHeight) / 2;
  auto xOf = [&](std::size_t k) { return inside.x + TextWidth(fonts.text, c.text.substr(first, k - first)); };
  // Shown as typed: a "~" in a field is a character, not a mark.
  DrawText(s, fonts.text, inside.x, top, c.text.substr(first), TextColour(c), false);
  if (focused && from < to) {
    std::size_t a = std::max(from, first);
    int x0 = xOf(a), x1 = xOf(to);
    Fill(s, {x0, top, x1 - x0, fonts.lineHeight}, colour::kSelection);
    DrawText(s, fonts.text, x0, top, c.text.substr(a, to - a), colour::kTitleText, false);
  }
  if (focused) Fill(s, {xOf(caret), top, 1, fonts.lineHeight}, colour::kText);
}

void DrawCheckBox(SDL_Surface* s, const SDL_Rect& r, const Window& c, bool focused, const Fonts& fonts) {
  int size = 13;
  SDL_Rect box{r.x + 1, r.y + (r.h - size) / 2, size, size};
  Fill(s, box, c.Enabled() ? colour::kField : colour::kFace);
  Sunken(s, box);
  if (c.checked)
    for (int i = 0; i < 7; ++i) {
      // A tick: down to the right for three pixels, then up.
      int x = box.x + 3 + i, y = i < 3 ? box.y + 5 + i : box.y + 7 - (i - 2);
      Fill(s, {x, y, 1, 3}, TextColour(c));
    }
  int textX = box.x + size + 6, top = r.y + (r.h - fonts.lineHeight) / 2;
  int width = DrawText(s, fonts.text, textX, top, c.text, TextColour(c));
  if (focused) Dotted(s, {textX - 2, top, width + 4, fonts.lineHeight}, colour::kText);
}

void DrawButton(SDL_Surface* s, const SDL_Rect& r, const Window& c, bool focused, const Fonts& fonts) {
  bool isDefault = c.style & window::kButtonDefault;
  Fill(s, r, colour::kFace);
  SDL_Rect face = r;
  if (isDefault) {
    // The default button's heavier border: a black line around the bevel.
    Outline(s, r, colour::kDark);
    face = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  }
  Raised(s, face);
  Label label = Unmarked(c.text);
  int width = TextWidth(fonts.text, label.text);
  int x = face.x + (face.w - width) / 2, y = face.y + (face.h - fonts.lineHeight) / 2;
  if (c.Enabled()) {
    DrawText(s, fonts.text, x, y, c.text, colour::kText);
  } else {
    // Greyed as an etching: a light copy below right of the grey one.
    DrawText(s, fonts.text, x + 1, y + 1, c.text, colour::kLight);
    DrawText(s, fonts.text, x, y, c.text, colour::kShadow);
  }
  if (focused) Dotted(s, {face.x + 4, face.y + 4, face.w - 8, face.h - 8}, colour::kText);
}

}  // namespace

std::size_t FieldFirstShown(const Fonts& fonts, const Window& field, int innerWidth) {
  std::size_t caret = std::min(field.caret, field.text.size());
  std::size_t first = 0;
  while (first < caret && TextWidth(fonts.text, field.text.substr(first, caret - first)) > innerWidth - 1) ++first;
  return first;
}

std::size_t FieldCharacterAt(const Fonts& fonts, const Window& field, const SDL_Rect& control, int x) {
  SDL_Rect inside = FieldTextRect(control, field);
  std::size_t first = FieldFirstShown(fonts, field, inside.w);
  for (std::size_t k = first; k < field.text.size(); ++k) {
    int left = TextWidth(fonts.text, field.text.substr(first, k - first));
    int right = TextWidth(fonts.text, field.text.substr(first, k + 1 - first));
    if (x < inside.x + (left + right) / 2) return k;
  }
  return field.text.size();
}

void DrawControl(SDL_Surface* s, const SDL_Rect& r, const Window& c, bool focused, const Fonts& fonts,
                 const Images& images) {
  // A disabled control takes no input, so it shows no focus mark while the focus rests on it.
  focused = focused && c.Enabled();
  switch (c.kind) {
    case WindowKind::kStatic: DrawStatic(s, r, c, fonts, images); break;
    case WindowKind::kEntryField: DrawField(s, r, c, focused, fonts); break;
    case WindowKind::kButton:
      if ((c.style & window::kButtonKindMask) == window::kButtonAutoCheckBox) DrawCheckBox(s, r, c, focused, fonts);
      else DrawButton(s, r, c, focused, fonts);
      break;
    default: break;
  }
}

}  // namespace arvos::display::gui
