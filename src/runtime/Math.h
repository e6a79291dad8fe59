#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace runtime {

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vec3&) const = default;
  // Component by component.
  Vec3 Scaled(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
};

inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A rotation. The table is flat, so only turns about the depth axis are drawn; the full form is
// kept because components combine rotations as quaternions.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat FromDegreesZ(float degrees) {
    const float half = degrees * 3.14159265358979f / 360.0f;
    return {0, 0, std::sin(half), std::cos(half)};
  }
  float DegreesZ() const { return std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * 57.2957795f; }
  // Hamilton product, this on the left.
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  bool operator==(const Quat&) const = default;
};

// An axis-aligned rectangle: the lower left corner and the size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// The smallest box holding both.
inline Rect Union(const Rect& a, const Rect& b) {
  const float x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
  const float x1 = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
  const float y1 = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
  return {x0, y0, x1 - x0, y1 - y0};
}

// The upright box around a few corner points (x and y only).
template <typename Point, size_t N>
Rect BoundsOf(const std::array<Point, N>& points) {
  float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point& p : points) {
    minX = p.x < minX ? p.x : minX;
    maxX = p.x > maxX ? p.x : maxX;
    minY = p.y < minY ? p.y : minY;
    maxY = p.y > maxY ? p.y : maxY;
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

}  // namespace runtime
