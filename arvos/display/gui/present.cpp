// How the screen's pixels reach the host window. Where a GPU draws, through a renderer: the
// screen is a texture, scaled by the GPU. Elsewhere a renderer would start a software GL stack,
// which costs more than all the rest of the window's opening, so the pixels are copied into the
// window's own framebuffer, only the changed rectangles of it.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "arvos/display/gui/refusal.h"
#include "arvos/display/gui/scaling.h"
#include "arvos/display/gui/screen.h"

namespace arvos::display::gui {
namespace {

// A GPU's render node that this process may use.
bool RenderNodeOpen() {
  DIR* dir = ::opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = ::readdir(dir))
    if (std::strncmp(entry->d_name, "renderD", 7) == 0 &&
        ::access(("/dev/dri/" + std::string(entry->d_name)).c_str(), R_OK | W_OK) == 0)
      found = true;
  ::closedir(dir);
  return found;
}

bool Truth(const char* value) {
  return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

// A renderer only where one draws on a GPU: a render node is at hand, no software GL is asked
// for, and SDL has an accelerated renderer. SDL_FRAMEBUFFER_ACCELERATION, when a person sets it,
// decides instead.
bool WantRenderer() {
  if (const char* chosen = std::getenv("SDL_FRAMEBUFFER_ACCELERATION"); chosen && *chosen) return Truth(chosen);
  if (Truth(std::getenv("LIBGL_ALWAYS_SOFTWARE")) || !RenderNodeOpen()) return false;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) &&
        std::strcmp(info.name, "software") != 0)
      return true;
  }
  return false;
}

}  // namespace

bool Screen::OpenOutput() {
  bool renderer = WantRenderer();
  // The framebuffer of the window itself, not one SDL would make of a renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, renderer ? "1" : "0");
  if (renderer) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_)
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   static_cast<int>(width_), static_cast<int>(height_));
    if (texture_) return true;
    // The GPU would not serve after all: the framebuffer does.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  return SDL_GetWindowSurface(window_) != nullptr;
}

void Screen::ShowRefusal() {
  if (scene_.refusals == refusalsShown_) return;
  refusalsShown_ = scene_.refusals;
  SDL_Rect field = RefusedFieldRect(scene_);
  if (SDL_RectEmpty(&field)) return;
  // A short flash on the window's thread: the keys typed meanwhile wait in the queue, and
  // turning the field over twice gives back what the frame drew.
  TurnOver(surface_, field);
  Upload({field});
  SDL_Delay(static_cast<Uint32>(kRefusalFlash.count()));
  TurnOver(surface_, field);
  Upload({field});
}

void Screen::Upload(const std::vector<SDL_Rect>& rects) {
  Stretch presenting(watchdog_.get());
  if (!renderer_) return PresentFramebuffer(&rects);
  for (const SDL_Rect& r : rects) {
    const auto* pixels = static_cast<const Uint8*>(surface_->pixels) + r.y * surface_->pitch + r.x * 4;
    SDL_UpdateTexture(texture_, &r, pixels, surface_->pitch);
  }
  Present();
}

void Screen::Present() {
  if (!renderer_) return PresentFramebuffer(nullptr);
  int ow = 0, oh = 0, w = static_cast<int>(width_), h = static_cast<int>(height_);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  shown_ = ShownRect(ow, oh, w, h, Fullscreen());
  // Whole factors crisp; any other size filtered, so that no stroke of the text drops out.
  SDL_SetTextureScaleMode(texture_, WholeFactor(shown_, w, h) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &shown_);
  SDL_RenderPresent(renderer_);
}

// Copies the rectangles (all of the screen for null) into the window's framebuffer, at the
// size it shows the screen, and shows them.
void Screen::PresentFramebuffer(const std::vector<SDL_Rect>* rects) {
  // Made anew by SDL after the window was resized.
  SDL_Surface* out = SDL_GetWindowSurface(window_);
  if (!out) return;
  int w = static_cast<int>(width_), h = static_cast<int>(height_);
  SDL_Rect shown = ShownRect(out->w, out->h, w, h, Fullscreen());
  bool moved = shown.x != shown_.x || shown.y != shown_.y || shown.w != shown_.w || shown.h != shown_.h;
  shown_ = shown;
  if (!rects || moved) {
    // Black around the screen only: the screen's own pixels are copied over the rest.
    Uint32 black = SDL_MapRGB(out->format, 0, 0, 0);
    const SDL_Rect bands[] = {{0, 0, out->w, shown.y},
                              {0, shown.y + shown.h, out->w, out->h - shown.y - shown.h},
                              {0, shown.y, shown.x, shown.h},
                              {shown.x + shown.w, shown.y, out->w - shown.x - shown.w, shown.h}};
    for (const SDL_Rect& band : bands)
      if (band.w > 0 && band.h > 0) SDL_FillRect(out, &band, black);
    Resample(surface_, out, shown, shown);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect> placed;
  placed.reserve(rects->size());
  for (const SDL_Rect& r : *rects) {
    SDL_Rect to = OutputArea(r, shown, w, h);
    if (to.w <= 0 || to.h <= 0) continue;
    Resample(surface_, out, shown, to);
    placed.push_back(to);
  }
  if (!placed.empty()) SDL_UpdateWindowSurfaceRects(window_, placed.data(), static_cast<int>(placed.size()));
}

}  // namespace arvos::display::gui
