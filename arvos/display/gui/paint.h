// Drawing primitives on a software surface: fills, bevels, dotted marks, text in the code page.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace arvos::display::gui {

void Fill(SDL_Surface* s, const SDL_Rect& r, SDL_Color c);
void PutPixel(SDL_Surface* s, int x, int y, SDL_Color c);
// A one-pixel outline along the inside of `r`.
void Outline(SDL_Surface* s, const SDL_Rect& r, SDL_Color c);
// Two-colour edges: `topLeft` along the top and left, `bottomRight` along the others.
void Edges(SDL_Surface* s, const SDL_Rect& r, SDL_Color topLeft, SDL_Color bottomRight);
// A raised bevel (light top left, dark bottom right) or a sunken one, two pixels deep.
void Raised(SDL_Surface* s, const SDL_Rect& r);
void Sunken(SDL_Surface* s, const SDL_Rect& r);
// The dotted focus mark: every other pixel of the outline.
void Dotted(SDL_Surface* s, const SDL_Rect& r, SDL_Color c);

// Narrows the surface's clip rectangle to `r` within the one already set, for the scope: the
// drawing of one part keeps to the area being redrawn.
class Clip {
 public:
  Clip(SDL_Surface* s, const SDL_Rect& r);
  ~Clip() { SDL_SetClipRect(s_, &outer_); }
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

 private:
  SDL_Surface* s_;
  SDL_Rect outer_;
};

// A code page text without its "~" marks, and the index of the marked character (or npos).
struct Label {
  std::string text;
  std::size_t mnemonic = std::string::npos;
};
Label Unmarked(const std::string& codePage);

// Drops the rendered texts this thread keeps; before its fonts are closed.
void ForgetTexts();

// The pixel width of a code page text.
int TextWidth(TTF_Font* font, const std::string& codePage);
// Draws a code page text with its top left at (x, y), clipped to the surface's clip rectangle;
// with `marks`, the character after "~" is underlined and the "~" not shown. Returns the width
// drawn.
int DrawText(SDL_Surface* s, TTF_Font* font, int x, int y, const std::string& codePage, SDL_Color c,
             bool marks = true);
// Lines of a code page text that fit `width` pixels: line breaks break, long lines wrap at
// blanks, a word wider than the width at the width.
std::vector<std::string> WrapPixels(TTF_Font* font, const std::string& codePage, int width);

}  // namespace arvos::display::gui
