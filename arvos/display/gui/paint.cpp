/*
 * Draws shapes and text into a surface through SDL calls that honour its clip rectangle, so a Clip
 * in scope bounds them all. Text stays in the code page until it is measured or rendered, when it
 * becomes UTF-8. Wrapping and underlining share the cached widths. The cache belongs to one thread
 * and is keyed by font pointer, so each drawing thread must call ForgetTexts before its fonts
 * close.
 */
#include "arvos/display/gui/paint.h"

#include <map>
#include <tuple>

#include "arvos/text/codepage.h"

namespace arvos::display::gui {

void Fill(SDL_Surface* s, const SDL_Rect& r, SDL_Color c) {
  SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

void PutPixel(SDL_Surface* s, int x, int y, SDL_Color c) {
  SDL_Rect r{x, y, 1, 1};
  Fill(s, r, c);
}

void Outline(SDL_Surface* s, const SDL_Rect& r, SDL_Color c) { Edges(s, r, c, c); }

// The order settles the corners: the bottomRight strips come last and take the top right and
// bottom left pixels.
void Edges(SDL_Surface* s, const SDL_Rect& r, SDL_Color topLeft, SDL_Color bottomRight) {
  Fill(s, {r.x, r.y, r.w, 1}, topLeft);
  Fill(s, {r.x, r.y, 1, r.h}, topLeft);
  Fill(s, {r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
  Fill(s, {r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
}

// Of the 16 colours alone, as everything the classic desktop draws: the inner light edge is the face's.
void Raised(SDL_Surface* s, const SDL_Rect& r) {
  Edges(s, r, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0xFF});
  Edges(s, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, {0xC0, 0xC0, 0xC0, 0xFF}, {0x80, 0x80, 0x80, 0xFF});
}

void Sunken(SDL_Surface* s, const SDL_Rect& r) {
  Edges(s, r, {0x80, 0x80, 0x80, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF});
  Edges(s, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, {0, 0, 0, 0xFF}, {0xC0, 0xC0, 0xC0, 0xFF});
}

void Dotted(SDL_Surface* s, const SDL_Rect& r, SDL_Color c) {
  for (int x = r.x; x < r.x + r.w; x += 2) {
    PutPixel(s, x, r.y, c);
    PutPixel(s, x, r.y + r.h - 1, c);
  }
  for (int y = r.y; y < r.y + r.h; y += 2) {
    PutPixel(s, r.x, y, c);
    PutPixel(s, r.x + r.w - 1, y, c);
  }
}

// The old clip is saved before it is narrowed, and the destructor puts it back, so nested clips
// must end in reverse order.
Clip::Clip(SDL_Surface* s, const SDL_Rect& r) : s_(s) {
  SDL_GetClipRect(s, &outer_);
  SDL_Rect inner{0, 0, 0, 0};
  // Nothing in common: nothing is drawn, where a null clip would let everything through.
  if (!SDL_IntersectRect(&r, &outer_, &inner)) inner = {outer_.x, outer_.y, 0, 0};
  SDL_SetClipRect(s, &inner);
}

// Only the first "~" with a character after it is a mark; later ones and a trailing one stay as
// text. "Save ~as" gives "Save as" with index 5, counted in the text without the mark.
Label Unmarked(const std::string& codePage) {
  Label label;
  for (std::size_t i = 0; i < codePage.size(); ++i) {
    if (codePage[i] == '~' && i + 1 < codePage.size() && label.mnemonic == std::string::npos) {
      label.mnemonic = label.text.size();
      continue;
    }
    label.text += codePage[i];
  }
  return label;
}

namespace {

// Rendered texts and their widths, kept from frame to frame: a redraw shows mostly the texts of
// the last one, and wrapping measures each text word by word. Dropped whole when it grows large.
struct TextCache {
  // The map owns these surfaces; Clear frees them, so no pointer to one may be kept past it.
  std::map<std::tuple<TTF_Font*, std::string, Uint32>, SDL_Surface*> glyphs;
  std::map<std::pair<TTF_Font*, std::string>, int> widths;
  ~TextCache() { Clear(); }
  void Clear() {
    for (auto& entry : glyphs) SDL_FreeSurface(entry.second);
    glyphs.clear();
    widths.clear();
  }
};
constexpr std::size_t kCacheLimit = 4096;
thread_local TextCache gCache;

Uint32 Key(SDL_Color c) { return Uint32(c.r) << 24 | Uint32(c.g) << 16 | Uint32(c.b) << 8 | c.a; }

// The cache keeps ownership: callers must not free the result. A failed rendering returns null and
// is not stored, so the next call tries again.
SDL_Surface* Rendered(TTF_Font* font, const std::string& codePage, SDL_Color c) {
  auto key = std::make_tuple(font, codePage, Key(c));
  if (auto it = gCache.glyphs.find(key); it != gCache.glyphs.end()) return it->second;
  // Cleared before rendering, so that the new surface is not freed along with the old ones.
  if (gCache.glyphs.size() >= kCacheLimit) gCache.Clear();
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, text::ToUtf8(codePage).c_str(), c);
  if (glyphs) gCache.glyphs.emplace(key, glyphs);
  return glyphs;
}

}  // namespace

void ForgetTexts() { gCache.Clear(); }

int TextWidth(TTF_Font* font, const std::string& codePage) {
  if (codePage.empty()) return 0;
  auto key = std::make_pair(font, codePage);
  if (auto it = gCache.widths.find(key); it != gCache.widths.end()) return it->second;
  // Either map reaching the limit empties both, so measuring a text can free rendered surfaces
  // too.
  if (gCache.widths.size() >= kCacheLimit) gCache.Clear();
  int w = 0, h = 0;
  TTF_SizeUTF8(font, text::ToUtf8(codePage).c_str(), &w, &h);
  gCache.widths.emplace(key, w);
  return w;
}

int DrawText(SDL_Surface* s, TTF_Font* font, int x, int y, const std::string& codePage, SDL_Color c, bool marks) {
  Label label = marks ? Unmarked(codePage) : Label{codePage, std::string::npos};
  if (label.text.empty()) return 0;
  SDL_Surface* glyphs = Rendered(font, label.text, c);
  if (!glyphs) return 0;
  SDL_Rect at{x, y, glyphs->w, glyphs->h};
  SDL_BlitSurface(glyphs, nullptr, s, &at);
  // Read now, because the TextWidth calls below may clear the cache and free this surface.
  int width = glyphs->w;
  if (label.mnemonic != std::string::npos) {
    int before = TextWidth(font, label.text.substr(0, label.mnemonic));
    int letter = TextWidth(font, label.text.substr(label.mnemonic, 1));
    // The ascent leads from the text's top to its baseline; the underline lies two pixels below
    // that.
    Fill(s, {x + before, y + TTF_FontAscent(font) + 2, letter, 1}, c);
  }
  return width;
}

namespace {

// Splits at "\r\n", "\r" and "\n".
std::vector<std::string> Paragraphs(const std::string& text) {
  // Starting with one line makes an empty text one empty line, and a final break adds an empty
  // last one: "a\r\n\r\nb" gives "a", "" and "b".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back() += text[i];
  }
  return lines;
}

// Greedy: each word joins the current line if the whole still fits, else starts the next. Two
// blanks in a row make an empty word, which keeps the second blank inside a line.
void WrapParagraph(TTF_Font* font, const std::string& paragraph, int width, std::vector<std::string>* out) {
  std::string line;
  std::size_t i = 0;
  // Measured without the "~", which takes no room when drawn; the lines put out still hold it for
  // DrawText.
  auto fits = [&](const std::string& t) { return TextWidth(font, Unmarked(t).text) <= width; };
  while (i < paragraph.size()) {
    std::size_t end = paragraph.find(' ', i);
    if (end == std::string::npos) end = paragraph.size();
    std::string word = paragraph.substr(i, end - i);
    std::string tried = line.empty() ? word : line + " " + word;
    if (fits(tried)) {
      line = tried;
    } else if (!line.empty() && fits(word)) {
      out->push_back(line);
      line = word;
    } else {
      // A word wider than the line: as much of it as fits on each line.
      if (!line.empty()) out->push_back(line);
      line.clear();
      for (char c : word) {
        // A line takes its first character even when that alone is too wide, so a tiny width gives
        // one character a line and no empty lines.
        if (!line.empty() && !fits(line + c)) {
          out->push_back(line);
          line.clear();
        }
        line += c;
      }
    }
    i = end + 1;
  }
  // Pushed even when empty, so a blank paragraph keeps its line.
  out->push_back(line);
}

}  // namespace

std::vector<std::string> WrapPixels(TTF_Font* font, const std::string& codePage, int width) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : Paragraphs(codePage)) WrapParagraph(font, paragraph, width, &lines);
  return lines;
}

}  // namespace arvos::display::gui
