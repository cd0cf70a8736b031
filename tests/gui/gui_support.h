// What the graphical display's tests share: the dialog fonts, a screen-sized surface drawn by
// the renderer, and pixels read back from it.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "arvos/display/gui/render.h"
#include "arvos/window/bitmap.h"

namespace gui_test {

namespace gui = arvos::display::gui;

inline SDL_Color ColourOf(const arvos::window::Rgb& rgb) { return {rgb.red, rgb.green, rgb.blue, 0xFF}; }

inline bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline std::string Name(SDL_Color c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// A screen-sized surface for the renderer, with SDL on its offscreen video driver, read back
// pixel by pixel.
class Canvas {
 public:
  static constexpr int kWidth = 1024, kHeight = 768;

  void SetUp() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::string why;
    ASSERT_TRUE(gui::OpenFonts(&fonts_, &why)) << why;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface_, nullptr);
  }
  void TearDown() {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    gui::CloseFonts(&fonts_);
    TTF_Quit();
    SDL_Quit();
    ::unsetenv("SDL_VIDEODRIVER");  // a program a later test starts opens a real window
  }

  SDL_Surface* Surface() const { return surface_; }
  const gui::Fonts& Fonts() const { return fonts_; }

  SDL_Color At(int x, int y) const {
    SDL_Color c{0, 0, 0, 0xFF};
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return c;
    auto pixel = static_cast<const std::uint32_t*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
    SDL_GetRGB(pixel, surface_->format, &c.r, &c.g, &c.b);
    return c;
  }

  // How many pixels of a rectangle have the colour.
  int Count(const SDL_Rect& r, SDL_Color colour) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += Same(At(x, y), colour);
    return n;
  }

 private:
  gui::Fonts fonts_;
  SDL_Surface* surface_ = nullptr;
};

}  // namespace gui_test
