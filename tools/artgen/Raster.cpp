/*
 * Composites one image over another and turns a finished image into a PNG. Pixels stay
 * premultiplied floats until saving, which divides the alpha back out, rounds to dithered bytes,
 * spreads colour into clear neighbours, and copies the rows to an SDL surface for SDL_image to
 * write. The spreading relies on clear pixels having been zeroed first.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>

namespace artgen {

void Image::Draw(const Image& src, int ox, int oy) {
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const int tx = x + ox, ty = y + oy;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      const Pixel& s = src.At(x, y);
      Pixel& d = At(tx, ty);
      // Source colour is already multiplied by its alpha, so only the destination is scaled: alpha
      // 0.5 over 0.5 gives 0.75.
      const float k = 1 - s.a;
      d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
    }
}

namespace {

// A fixed per-pixel offset under half a step: breaks gradients' banding, same every run.
float Dither(int x, int y, int channel) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(channel) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (static_cast<float>(h & 0xffff) / 65535.0f - 0.5f) * 0.9f;
}

uint8_t ToByte(float v, float dither) {
  // The cast truncates, so the half makes it round. Dither stays within 0.45 either way, so an
  // exact 100 lands between 100.05 and 100.95 and remains 100, while 100.3 may become 100 or 101.
  const float s = Clamp01(v) * 255.0f + 0.5f + dither;
  return static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}

}  // namespace

std::string SavePng(const Image& image, const std::string& path) {
  const int w = image.Width(), h = image.Height();
  std::vector<std::array<uint8_t, 4>> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Image::Pixel& p = image.At(x, y);
      auto& o = out[static_cast<size_t>(y) * w + x];
      // PNG stores straight colour: red 0.25 at alpha 0.5 is written as 0.5. Near-zero alpha gets
      // 0 to avoid dividing by it.
      const float inv = p.a > 1e-6f ? 1.0f / p.a : 0.0f;
      o[0] = ToByte(p.r * inv, Dither(x, y, 0));
      o[1] = ToByte(p.g * inv, Dither(x, y, 1));
      o[2] = ToByte(p.b * inv, Dither(x, y, 2));
      // Alpha is not dithered: clear areas must stay exactly clear.
      o[3] = ToByte(p.a, 0);
      if (o[3] == 0) o[0] = o[1] = o[2] = 0;
    }

  // Clear pixels next to drawn ones take their colour, so linear filtering
  // in the game does not pull dark fringes in from the transparent black.
  for (int pass = 0; pass < 2; ++pass) {
    // Reads come from the old copy, so a pass spreads colour by exactly one pixel whatever the
    // scan order.
    std::vector<std::array<uint8_t, 4>> next = out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (out[static_cast<size_t>(y) * w + x][3] != 0) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const auto& q = out[static_cast<size_t>(ny) * w + nx];
            // Clear pixels coloured by the first pass do count, which lets the second reach one
            // pixel further.
            if (q[3] == 0 && (q[0] | q[1] | q[2]) == 0) continue;
            for (int c = 0; c < 3; ++c) sum[c] += q[c];
            ++n;
          }
        if (n == 0) continue;
        auto& o = next[static_cast<size_t>(y) * w + x];
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(sum[c] / n);
      }
    out.swap(next);
  }

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return SDL_GetError();
  SDL_LockSurface(surface);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by pitch because SDL may pad them beyond four bytes per pixel.
    auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) row[x * 4 + c] = out[static_cast<size_t>(y) * w + x][c];
  }
  SDL_UnlockSurface(surface);
  const int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  return rc == 0 ? std::string() : std::string(IMG_GetError());
}

}  // namespace artgen
