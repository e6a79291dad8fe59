#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A tiny anti-aliased rasteriser: shapes are signed distance functions in pixels
// (negative inside), so edges, strokes, bevels and soft shadows all come from one idea.
namespace artgen {

struct Vec {
  float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Rotate(Vec a, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// Straight (not premultiplied) colour, components 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba Scale(Rgba c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
inline Rgba Lighten(Rgba c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smoothstep(float e0, float e1, float v) {
  const float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// How much of a pixel a shape covers. A one-pixel ramp across the edge is the
// anti-aliasing; a wider one (soft > 1) feathers the edge for shadows and glows.
inline float Coverage(float distance, float soft = 1) {
  if (soft <= 1) return Clamp01(0.5f - distance);
  return Smoothstep(0.5f * soft, -0.5f * soft, distance);
}

class Image {
 public:
  Image(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height) {}
  int Width() const { return w_; }
  int Height() const { return h_; }

  // Premultiplied storage keeps repeated "over" blending exact.
  struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
  };
  Pixel& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Pixel& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

  void Blend(int x, int y, Rgba c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0) return;
    Pixel& p = At(x, y);
    const float k = 1 - a;
    p.r = c.r * a + p.r * k;
    p.g = c.g * a + p.g * k;
    p.b = c.b * a + p.b * k;
    p.a = a + p.a * k;
  }

  // Fills a shape with a paint (a colour per pixel centre), compositing over what is there.
  template <class Shape, class Paint>
  void Fill(Shape&& shape, Paint&& paint, float soft = 1) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Vec p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        const float cover = Coverage(shape(p), soft);
        if (cover > 0) Blend(x, y, paint(p), cover);
      }
  }
  template <class Shape>
  void Fill(Shape&& shape, Rgba colour, float soft = 1) {
    Fill(shape, [colour](Vec) { return colour; }, soft);
  }

  // Keeps only what lies inside a shape, so highlights never spill past an edge.
  template <class Shape>
  void Mask(Shape&& shape) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float cover = Coverage(shape(Vec{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
        Pixel& p = At(x, y);
        p = {p.r * cover, p.g * cover, p.b * cover, p.a * cover};
      }
  }

  // Draws another image over this one at an offset.
  void Draw(const Image& src, int ox, int oy);

 private:
  int w_, h_;
  std::vector<Pixel> px_;
};

// Writes a PNG; returns an empty string or the reason it failed.
std::string SavePng(const Image& image, const std::string& path);

}  // namespace artgen
