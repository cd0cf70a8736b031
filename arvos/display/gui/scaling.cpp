#include "arvos/display/gui/scaling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace arvos::display::gui {

SDL_Rect ShownRect(int ow, int oh, int w, int h, bool fill) {
  if (ow <= 0 || oh <= 0 || w <= 0 || h <= 0) return {0, 0, 0, 0};
  int sw = w, sh = h;
  if (ow >= w && oh >= h && !fill) {
    int k = std::min({ow / w, oh / h, static_cast<int>(kLargestScale)});
    sw = w * k;
    sh = h * k;
  } else {
    // The side that limits is filled exactly; the other keeps the aspect, rounded down.
    if (static_cast<long long>(ow) * h <= static_cast<long long>(oh) * w) {
      sw = ow;
      sh = std::max(1, static_cast<int>(static_cast<long long>(h) * ow / w));
    } else {
      sh = oh;
      sw = std::max(1, static_cast<int>(static_cast<long long>(w) * oh / h));
    }
  }
  return {(ow - sw) / 2, (oh - sh) / 2, sw, sh};
}

bool WholeFactor(const SDL_Rect& shown, int w, int h) {
  return w > 0 && h > 0 && shown.w >= w && shown.w % w == 0 && shown.h % h == 0 && shown.w / w == shown.h / h;
}

namespace {

// Floor division for a position left of or above the picture.
int FloorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

}  // namespace

SDL_Rect OutputArea(const SDL_Rect& area, const SDL_Rect& shown, int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  // Output pixel u covers the screen's [u * w / shown.w, (u + 1) * w / shown.w).
  auto first = [](int from, int n, int size) { return FloorDiv(static_cast<long long>(from) * size, n); };
  auto end = [](int to, int n, int size) { return FloorDiv(static_cast<long long>(to) * size + n - 1, n); };
  int x0 = first(area.x, w, shown.w), x1 = end(area.x + area.w, w, shown.w);
  int y0 = first(area.y, h, shown.h), y1 = end(area.y + area.h, h, shown.h);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, shown.w);
  y1 = std::min(y1, shown.h);
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {shown.x + x0, shown.y + y0, x1 - x0, y1 - y0};
}

namespace {

// The screen's pixels one output pixel covers along one axis, with the share of each: output
// pixel u covers [u * n, (u + 1) * n) in units of which a screen pixel is `out` wide, so the
// shares are whole numbers that add up to n.
struct Axis {
  std::vector<int> first, count;
  std::vector<std::uint32_t> shares;  // count[u] shares from offset[u]
  std::vector<int> offset;
};

Axis MakeAxis(int from, int to, int out, int n) {
  Axis axis;
  for (int u = from; u < to; ++u) {
    long long start = static_cast<long long>(u) * n, end = start + n;
    int i0 = static_cast<int>(start / out), i1 = static_cast<int>((end - 1) / out);
    axis.first.push_back(i0);
    axis.count.push_back(i1 - i0 + 1);
    axis.offset.push_back(static_cast<int>(axis.shares.size()));
    for (int i = i0; i <= i1; ++i) {
      long long lo = std::max(start, static_cast<long long>(i) * out);
      long long hi = std::min(end, static_cast<long long>(i + 1) * out);
      axis.shares.push_back(static_cast<std::uint32_t>(hi - lo));
    }
  }
  return axis;
}

const std::uint32_t& Pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const std::uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x];
}

// Each output pixel the average of the screen's pixels under it, weighted by the area covered;
// the four bytes of a pixel are averaged alike, whatever their order.
void Average(const SDL_Surface* from, SDL_Surface* to, const SDL_Rect& shown, const SDL_Rect& target) {
  Axis xs = MakeAxis(target.x - shown.x, target.x - shown.x + target.w, shown.w, from->w);
  Axis ys = MakeAxis(target.y - shown.y, target.y - shown.y + target.h, shown.h, from->h);
  const std::uint64_t total = static_cast<std::uint64_t>(from->w) * static_cast<std::uint64_t>(from->h);
  for (int v = 0; v < target.h; ++v) {
    auto* row = static_cast<std::uint32_t*>(to->pixels) + static_cast<std::size_t>(target.y + v) * (to->pitch / 4);
    for (int u = 0; u < target.w; ++u) {
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < ys.count[v]; ++j) {
        std::uint64_t wy = ys.shares[ys.offset[v] + j];
        for (int i = 0; i < xs.count[u]; ++i) {
          std::uint64_t weight = wy * xs.shares[xs.offset[u] + i];
          std::uint32_t p = Pixel(from, xs.first[u] + i, ys.first[v] + j);
          for (int b = 0; b < 4; ++b) sum[b] += weight * ((p >> (8 * b)) & 0xFF);
        }
      }
      std::uint32_t out = 0;
      for (int b = 0; b < 4; ++b) out |= static_cast<std::uint32_t>((sum[b] + total / 2) / total) << (8 * b);
      row[target.x + u] = out;
    }
  }
}

// A whole factor: each screen pixel a square of k x k.
void Enlarge(const SDL_Surface* from, SDL_Surface* to, const SDL_Rect& shown, const SDL_Rect& target) {
  int k = shown.w / from->w;
  for (int v = 0; v < target.h; ++v) {
    int y = (target.y - shown.y + v) / k;
    auto* row = static_cast<std::uint32_t*>(to->pixels) + static_cast<std::size_t>(target.y + v) * (to->pitch / 4);
    if (k == 1) {
      std::memcpy(row + target.x, &Pixel(from, target.x - shown.x, y), static_cast<std::size_t>(target.w) * 4);
      continue;
    }
    for (int u = 0; u < target.w; ++u) row[target.x + u] = Pixel(from, (target.x - shown.x + u) / k, y);
  }
}

}  // namespace

void Resample(const SDL_Surface* from, SDL_Surface* to, const SDL_Rect& shown, const SDL_Rect& target) {
  SDL_Rect inside{0, 0, 0, 0};
  if (!SDL_IntersectRect(&shown, &target, &inside)) return;
  SDL_Rect bounds{0, 0, to->w, to->h};
  if (!SDL_IntersectRect(&bounds, &inside, &inside)) return;
  if (from->format->BytesPerPixel != 4) return;
  // Another pixel format: resampled in the screen's, then converted.
  if (to->format->format != from->format->format) {
    SDL_Surface* step = SDL_CreateRGBSurfaceWithFormat(0, inside.w, inside.h, 32, from->format->format);
    if (!step) return;
    SDL_Rect at{0, 0, inside.w, inside.h}, local{shown.x - inside.x, shown.y - inside.y, shown.w, shown.h};
    Resample(from, step, local, at);
    SDL_Rect put = inside;
    SDL_BlitSurface(step, nullptr, to, &put);
    SDL_FreeSurface(step);
    return;
  }
  bool locked = SDL_MUSTLOCK(to) && SDL_LockSurface(to) == 0;
  if (WholeFactor(shown, from->w, from->h)) Enlarge(from, to, shown, inside);
  else Average(from, to, shown, inside);
  if (locked) SDL_UnlockSurface(to);
}

bool ScreenPoint(const SDL_Rect& shown, int w, int h, int ox, int oy, bool clamp, int* x, int* y) {
  if (shown.w <= 0 || shown.h <= 0) return false;
  int sx = FloorDiv(static_cast<long long>(ox - shown.x) * w, shown.w);
  int sy = FloorDiv(static_cast<long long>(oy - shown.y) * h, shown.h);
  bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
  if (!inside && !clamp) return false;
  *x = std::clamp(sx, 0, w - 1);
  *y = std::clamp(sy, 0, h - 1);
  return true;
}

namespace {

// Twice the density a desktop of ordinary pixels has: the desktop itself shows everything doubled.
constexpr double kHighDensity = 192;

}  // namespace

unsigned ChosenScale(const Monitor& monitor, int w, int h) {
  bool usableTwice = monitor.usableWidth >= 2 * w && monitor.usableHeight >= 2 * h;
  bool wholeTwice = monitor.width >= 2 * w && monitor.height >= 2 * h;
  return usableTwice || (monitor.dpi >= kHighDensity && wholeTwice) ? 2 : 1;
}

}  // namespace arvos::display::gui
