#pragma once

#include <cmath>
#include <cstdint>

// Seeded noise that wraps around its period, so textures tile without seams.
namespace artgen::noise {

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// 0..1 per integer lattice point.
inline float Lattice(int x, int y, uint32_t seed) {
  return static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffffff) /
         16777215.0f;
}

inline int Wrap(int v, int period) {
  // Lookups almost always fall within one period of the tile: skip the division then.
  if (v >= 0 && v < period) return v;
  if (v >= period && v < 2 * period) return v - period;
  return ((v % period) + period) % period;
}

// Smooth value noise, 0..1, repeating every `period` lattice cells on both axes.
inline float Value(float x, float y, int periodX, int periodY, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  const float sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  const float sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
  const int y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
  const float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed);
  const float c = Lattice(x0, y1, seed), d = Lattice(x1, y1, seed);
  const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return top + (bottom - top) * sy;
}

// Smooth gradient noise, about 0..1, repeating every `period` lattice cells on both axes.
// Fewer square artefacts than value noise, so it suits stone and cloudy patches.
inline float Gradient(float x, float y, int periodX, int periodY, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  auto corner = [&](int cx, int cy, float dx, float dy) {
    const uint32_t h = Hash(static_cast<uint32_t>(Wrap(cx, periodX)), static_cast<uint32_t>(Wrap(cy, periodY)), seed);
    // Eight directions are plenty and need no trigonometry.
    static constexpr float kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f},
                                          {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
    const float* g = kDirs[h & 7];
    return g[0] * dx + g[1] * dy;
  };
  const float sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  const float sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const float a = corner(ix, iy, tx, ty), b = corner(ix + 1, iy, tx - 1, ty);
  const float c = corner(ix, iy + 1, tx, ty - 1), d = corner(ix + 1, iy + 1, tx - 1, ty - 1);
  const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return 0.5f + 0.7071f * (top + (bottom - top) * sy);
}

// Octaves of gradient noise over a tile, as Fractal below.
inline float GradientFractal(float px, float py, float size, int cellsX, int cellsY, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    const int cx = cellsX << o, cy = cellsY << o;
    sum += amplitude * Gradient(px / size * static_cast<float>(cx), py / size * static_cast<float>(cy), cx, cy,
                                seed + static_cast<uint32_t>(o) * 7919u);
    total += amplitude;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// Several octaves of value noise over a tile of `size` pixels, starting at `cells`
// lattice cells across; each octave doubles the cells so the tile still wraps.
inline float Fractal(float px, float py, float size, int cellsX, int cellsY, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    const int cx = cellsX << o, cy = cellsY << o;
    sum += amplitude * Value(px / size * static_cast<float>(cx), py / size * static_cast<float>(cy), cx, cy,
                             seed + static_cast<uint32_t>(o) * 1013u);
    total += amplitude;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// -0.5..0.5 per pixel: the finest grain.
inline float Grain(int x, int y, uint32_t seed) { return Lattice(x, y, seed) - 0.5f; }

}  // namespace artgen::noise
