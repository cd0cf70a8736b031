/* The window's baseline: what any program pays to show a line of text in a window the size of
   the screen. SDL's video, a 1024 x 768 window, DejaVu Sans opened once, one line drawn into the
   window's own framebuffer, presented, closed. */
#include <SDL.h>
#include <SDL_ttf.h>
#include <stdio.h>

int main(int argc, char** argv) {
  const char* font_path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  SDL_Window* window = NULL;
  TTF_Font* font = NULL;
  SDL_Surface* line = NULL;
  int status = 1;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    fprintf(stderr, "plain-window: %s\n", SDL_GetError());
    return 1;
  }
  window = SDL_CreateWindow("Plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
  font = window ? TTF_OpenFont(font_path, 13) : NULL;
  if (font) {
    SDL_Color black = {0, 0, 0, 0xFF};
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    line = TTF_RenderUTF8_Blended(font, "Installing Ovani", black);
    if (screen && line) {
      SDL_Rect at = {16, 16, line->w, line->h};
      SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0xC0, 0xC0, 0xC0));
      SDL_BlitSurface(line, NULL, screen, &at);
      status = SDL_UpdateWindowSurface(window) == 0 ? 0 : 1;
    }
  }
  if (status != 0) fprintf(stderr, "plain-window: %s\n", SDL_GetError());
  if (line) SDL_FreeSurface(line);
  if (font) TTF_CloseFont(font);
  if (window) SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return status;
}
