/* The desktop's plain baseline: what any program pays to show the desktop `arvos desktop` shows
   after an installation. SDL's video, a 1024 x 768 window, DejaVu Sans opened once, the teal
   ground, two icons with their titles, the product folder's window with its title bar and five
   icons with their titles, drawn into the window's own framebuffer and presented; then the
   moment of that first frame on the monotonic clock is printed, in milliseconds, and the program
   ends. */
#include <SDL.h>
#include <SDL_ttf.h>
#include <stdio.h>
#include <time.h>

static void Icon(SDL_Surface* screen, TTF_Font* font, int x, int y, const char* title, Uint32 picture,
                 SDL_Color text) {
  SDL_Rect box = {x + 28, y + 2, 32, 32};
  SDL_FillRect(screen, &box, picture);
  SDL_Surface* line = TTF_RenderUTF8_Solid(font, title, text);
  if (!line) return;
  SDL_Rect at = {x + (88 - line->w) / 2, y + 38, line->w, line->h};
  SDL_BlitSurface(line, NULL, screen, &at);
  SDL_FreeSurface(line);
}

int main(int argc, char** argv) {
  const char* font_path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static const char* items[] = {"Places", "Event Templates", "Ovani", "Ovani To-Do List", "Address Book"};
  SDL_Window* window = NULL;
  TTF_Font* font = NULL;
  int status = 1;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    fprintf(stderr, "plain-desktop: %s\n", SDL_GetError());
    return 1;
  }
  window = SDL_CreateWindow("Plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
  font = window ? TTF_OpenFont(font_path, 13) : NULL;
  SDL_Surface* screen = font ? SDL_GetWindowSurface(window) : NULL;
  if (screen) {
    SDL_Color white = {0xFF, 0xFF, 0xFF, 0xFF}, black = {0, 0, 0, 0xFF};
    Uint32 yellow = SDL_MapRGB(screen->format, 0xFF, 0xFF, 0), red = SDL_MapRGB(screen->format, 0xFF, 0, 0);
    SDL_Rect folder = {140, 48, 420, 300}, title = {143, 51, 414, 18}, inside = {145, 71, 410, 274};
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 0x80, 0x80));
    Icon(screen, font, 0, 4, "Ovani Folder", yellow, white);
    Icon(screen, font, 0, 84, "Ovani.ALM", red, white);
    SDL_FillRect(screen, &folder, SDL_MapRGB(screen->format, 0xC0, 0xC0, 0xC0));
    SDL_FillRect(screen, &title, SDL_MapRGB(screen->format, 0, 0, 0x80));
    SDL_FillRect(screen, &inside, SDL_MapRGB(screen->format, 0xFF, 0xFF, 0xFF));
    SDL_Surface* name = TTF_RenderUTF8_Solid(font, "Ovani Folder", white);
    if (name) {
      SDL_Rect at = {147, 52, name->w, name->h};
      SDL_BlitSurface(name, NULL, screen, &at);
      SDL_FreeSurface(name);
    }
    for (int i = 0; i < 5; ++i) Icon(screen, font, 145 + (i % 4) * 96, 73 + (i / 4) * 96, items[i], yellow, black);
    status = SDL_UpdateWindowSurface(window) == 0 ? 0 : 1;
  }
  if (status == 0) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    printf("%.3f\n", (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6);
  } else {
    fprintf(stderr, "plain-desktop: %s\n", SDL_GetError());
  }
  if (font) TTF_CloseFont(font);
  if (window) SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return status;
}
