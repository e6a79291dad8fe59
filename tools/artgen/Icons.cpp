#include <cmath>

#include "Art.h"
#include "Shapes.h"

namespace artgen {
namespace {

constexpr int kSize = 64;
constexpr float kStroke = 4;  // half the width of every icon's lines, so they match
constexpr Rgba kWhite{1, 1, 1, 1};

template <class Shape>
Image Icon(Shape&& shape) {
  Image img(kSize, kSize);
  img.Fill(shape, kWhite);
  return img;
}

// Points along a quadratic curve, for polygons with bowed sides.
void Curve(std::vector<Vec>& out, Vec a, Vec control, Vec b, int steps = 12) {
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float u = 1 - t;
    out.push_back(a * (u * u) + control * (2 * u * t) + b * (t * t));
  }
}

// Folds a point into the first of n equal sectors around the origin.
Vec Sector(Vec q, int n) {
  const float step = 2 * sdf::kPi / static_cast<float>(n);
  float a = std::atan2(q.y, q.x) + step * 0.5f;
  a = a - step * std::floor(a / step) - step * 0.5f;
  const float r = Length(q);
  return {r * std::cos(a), r * std::sin(a)};
}

float Undo(Vec p) {
  constexpr Vec c{38, 34};
  constexpr float r = 13;
  float d = sdf::Arc(p, c, r, -sdf::kPi / 2, sdf::kPi / 2, kStroke);
  d = sdf::Union(d, sdf::Capsule(p, {c.x, c.y - r}, {22, c.y - r}, kStroke));
  d = sdf::Union(d, sdf::Capsule(p, {c.x, c.y + r}, {16, c.y + r}, kStroke));
  static const std::vector<Vec> head{{7, c.y - r}, {24, c.y - r - 13}, {24, c.y - r + 13}};
  return sdf::Union(d, sdf::Polygon(p, head) - 1.5f);
}

float Menu(Vec p) {
  float d = 1e9f;
  for (float y : {18.0f, 32.0f, 46.0f}) d = sdf::Union(d, sdf::Capsule(p, {13, y}, {51, y}, kStroke));
  return d;
}

// A point that tapers from a wide base along a cubic curve, kept as round-ended pieces:
// unlike an outline offset from the curve, it cannot fold over itself where the curve is tight.
struct Horn {
  std::vector<Vec> centres;
  std::vector<float> widths;

  Horn(Vec p0, Vec p1, Vec p2, Vec p3, float baseHalfWidth) {
    constexpr int Steps = 40;
    for (int i = 0; i <= Steps; ++i) {
      const float t = static_cast<float>(i) / Steps, u = 1 - t;
      centres.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
      widths.push_back(baseHalfWidth * std::pow(u, 0.9f) + 1.4f);
    }
  }
  float operator()(Vec p) const {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < centres.size(); ++i)
      d = std::min(d, sdf::Capsule(p, centres[i], centres[i + 1], 0.5f * (widths[i] + widths[i + 1])));
    return d;
  }
};

// A jester's cap: a tall middle point and two that flop outwards, each with a bell,
// above a band with diamonds cut in it.
float Joker(Vec p) {
  static const Horn middle({32, 48}, {32, 34}, {32, 22}, {32, 12}, 8);
  static const Horn side({22, 48}, {20, 22}, {4, 10}, {5, 30}, 8);
  const Vec mirrored{kSize - p.x, p.y};
  const float band = sdf::RoundRect(p, 11, 45, 53, 55, 3);
  const float centre = middle(p);
  float sides = sdf::Union(side(p), side(mirrored));
  // Gaps keep the points apart where they overlap.
  sides = sdf::Subtract(sides, centre - 2.2f);
  float cap = sdf::Union(sides, centre);
  // Nothing of the points shows below the top of the band.
  cap = sdf::Intersect(sdf::Subtract(cap, band - 2.2f), p.y - 43);
  float bells = sdf::Union(sdf::Circle(p, {32, 9}, 5), sdf::Circle(p, {6, 34}, 5));
  bells = sdf::Union(bells, sdf::Circle(mirrored, {6, 34}, 5));
  float bandCut = band;
  for (float x : {20.0f, 32.0f, 44.0f}) {
    const float diamond = (std::fabs(p.x - x) + std::fabs(p.y - 50)) * 0.7071f - 3.0f;
    bandCut = sdf::Subtract(bandCut, diamond);
  }
  return sdf::Union(sdf::Union(cap, bandCut), bells);
}

float Gear(Vec p) {
  constexpr Vec c{32, 32};
  static const std::vector<Vec> tooth{{15, -7.5f}, {28, -5}, {28, 5}, {15, 7.5f}};
  const float teeth = sdf::Polygon(Sector(p - c, 8), tooth) - 1.0f;
  const float body = sdf::Circle(p, c, 20);
  return sdf::Subtract(sdf::Union(body, teeth), sdf::Circle(p, c, 8.5f));
}

float Stats(Vec p) {
  float d = sdf::RoundRect(p, 10, 32, 22, 51, 3);
  d = sdf::Union(d, sdf::RoundRect(p, 26, 20, 38, 51, 3));
  d = sdf::Union(d, sdf::RoundRect(p, 42, 8, 54, 51, 3));
  return sdf::Union(d, sdf::Capsule(p, {7, 57}, {57, 57}, 2.5f));
}

// An open book: two bowed pages either side of the spine, with lines of text cut out.
float Rules(Vec p) {
  static const std::vector<Vec> page = [] {
    std::vector<Vec> v;
    Curve(v, {5, 14}, {18, 10}, {30, 17});
    Curve(v, {30, 53}, {18, 46}, {5, 50});
    return v;
  }();
  const Vec q = p.x < 32 ? p : Vec{kSize - p.x, p.y};
  float d = sdf::Polygon(q, page) - 0.8f;
  for (int k = 0; k < 4; ++k) {
    const float y = 21 + 7.5f * static_cast<float>(k);
    d = sdf::Subtract(d, sdf::Capsule(q, {10, y - 0.8f}, {25, y + 1.2f}, 1.3f));
  }
  // The covers peek out under the pages.
  const float cover = sdf::Capsule(q, {6, 55}, {31, 58}, 2.2f);
  return sdf::Union(d, cover);
}

float Back(Vec p) {
  float d = sdf::Capsule(p, {14, 32}, {52, 32}, kStroke);
  d = sdf::Union(d, sdf::Capsule(p, {13, 32}, {29, 16}, kStroke));
  return sdf::Union(d, sdf::Capsule(p, {13, 32}, {29, 48}, kStroke));
}

float Star(Vec p) {
  static const std::vector<Vec> star = [] {
    std::vector<Vec> v;
    for (int i = 0; i < 10; ++i) {
      const float a = -sdf::kPi / 2 + static_cast<float>(i) * sdf::kPi / 5;
      const float r = i % 2 == 0 ? 27.5f : 11.5f;
      v.push_back({32 + r * std::cos(a), 34 + r * std::sin(a)});
    }
    return v;
  }();
  return sdf::Polygon(p, star) - 1.2f;
}

}  // namespace

void AddIcons(std::vector<Picture>& out) {
  out.push_back({"Sprites/Icons/undo", [] { return Icon(Undo); }});
  out.push_back({"Sprites/Icons/menu", [] { return Icon(Menu); }});
  out.push_back({"Sprites/Icons/joker", [] { return Icon(Joker); }});
  out.push_back({"Sprites/Icons/settings", [] { return Icon(Gear); }});
  out.push_back({"Sprites/Icons/stats", [] { return Icon(Stats); }});
  out.push_back({"Sprites/Icons/rules", [] { return Icon(Rules); }});
  out.push_back({"Sprites/Icons/back", [] { return Icon(Back); }});
  out.push_back({"Sprites/Icons/star", [] { return Icon(Star); }});
}

}  // namespace artgen
