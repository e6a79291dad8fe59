#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Raster.h"

// Signed distances, in pixels, to the shapes the pictures are built from.
namespace artgen::sdf {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline float Circle(Vec p, Vec centre, float radius) { return Length(p - centre) - radius; }

// An axis-aligned box from its corners, with rounded corners.
inline float RoundRect(Vec p, float x0, float y0, float x1, float y1, float radius) {
  const Vec c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  const Vec half{(x1 - x0) * 0.5f, (y1 - y0) * 0.5f};
  const float r = std::min({radius, half.x, half.y});
  const float qx = std::fabs(p.x - c.x) - half.x + r;
  const float qy = std::fabs(p.y - c.y) - half.y + r;
  return Length({std::max(qx, 0.0f), std::max(qy, 0.0f)}) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A stroke of round-ended width between two points.
inline float Capsule(Vec p, Vec a, Vec b, float radius) {
  const Vec pa = p - a, ba = b - a;
  const float h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
  return Length(pa - ba * h) - radius;
}

// Any simple polygon; the sign comes from the even-odd rule.
inline float Polygon(Vec p, const std::vector<Vec>& v) {
  float d = Dot(p - v[0], p - v[0]);
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec e = v[j] - v[i], w = p - v[i];
    const Vec b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

// A ring of some thickness around a centre.
inline float Ring(Vec p, Vec centre, float radius, float halfWidth) {
  return std::fabs(Length(p - centre) - radius) - halfWidth;
}

// A stretch of ring from angle a0 to a1 (radians, clockwise on screen), with round ends.
inline float Arc(Vec p, Vec centre, float radius, float a0, float a1, float halfWidth) {
  const Vec q = p - centre;
  float a = std::atan2(q.y, q.x);
  while (a < a0) a += 2 * kPi;
  if (a <= a1) return std::fabs(Length(q) - radius) - halfWidth;
  const Vec e0 = centre + Vec{std::cos(a0), std::sin(a0)} * radius;
  const Vec e1 = centre + Vec{std::cos(a1), std::sin(a1)} * radius;
  return std::min(Length(p - e0), Length(p - e1)) - halfWidth;
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }

// The band just inside an edge: what a bevel or a rim is painted in.
inline float InnerBand(float d, float from, float to) { return std::max(d + from, -(d + to)); }

}  // namespace artgen::sdf
