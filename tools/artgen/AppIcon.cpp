#include <algorithm>
#include <cmath>
#include <string>

#include "Art.h"
#include "Noise.h"
#include "Shapes.h"

// The desktop icon: a fan of three cards, a gold joker in front, on a round green-felt tile.
// It is designed on a 512-unit square and drawn at every size the desktop asks for, so the
// small sizes are true renderings rather than blurred reductions of the large one.
namespace artgen {
namespace {

constexpr float kDesign = 512;
// Largest first, so the slowest does not finish last on its own.
constexpr int kSizes[] = {512, 256, 192, 128, 64, 48, 32, 24, 16};  // 192 and 512 for the web page's manifest

constexpr Rgba kPaper{0.99f, 0.98f, 0.95f, 1};
constexpr Rgba kGold{0.93f, 0.72f, 0.26f, 1};
constexpr Rgba kBlue{0.20f, 0.42f, 0.80f, 1};
constexpr Rgba kRed{0.83f, 0.23f, 0.22f, 1};
constexpr Rgba kFeltLight{0.16f, 0.50f, 0.32f, 1};
constexpr Rgba kFeltDark{0.05f, 0.24f, 0.15f, 1};

constexpr Vec kCentre{256, 256};
constexpr float kTileRadius = 238;
// The cards turn about a point below the tile's middle, like a hand of cards held up.
constexpr Vec kPivot{256, 478};
constexpr float kReach = 206;
constexpr float kHalfW = 84, kHalfH = 122, kCorner = 20;

float Degrees(float d) { return d * sdf::kPi / 180; }

// Draws a shape given in design units onto an image of any size: points go into design units,
// distances come back in pixels, so every edge stays one pixel soft.
class Canvas {
 public:
  explicit Canvas(int size) : img(size, size), k_(static_cast<float>(size) / kDesign) {}

  template <class Shape, class Paint>
  void Fill(Shape&& shape, Paint&& paint, float softUnits = 0) {
    const float k = k_;
    img.Fill([&](Vec p) { return shape(p * (1 / k)) * k; }, [&](Vec p) { return paint(p * (1 / k)); },
             std::max(1.0f, softUnits * k));
  }
  template <class Shape>
  void Fill(Shape&& shape, Rgba colour, float softUnits = 0) {
    Fill(shape, [colour](Vec) { return colour; }, softUnits);
  }
  template <class Shape>
  void Mask(Shape&& shape) {
    const float k = k_;
    img.Mask([&](Vec p) { return shape(p * (1 / k)) * k; });
  }

  Image img;

 private:
  float k_;
};

// A stroke that tapers along a cubic curve, as a chain of round-ended pieces.
class Horn {
 public:
  Horn(Vec p0, Vec p1, Vec p2, Vec p3, float base, float tip) {
    constexpr int Steps = 32;
    for (int i = 0; i <= Steps; ++i) {
      const float t = static_cast<float>(i) / Steps, u = 1 - t;
      centres_.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
      widths_.push_back(tip + (base - tip) * std::pow(u, 0.8f));
    }
  }
  float operator()(Vec p) const {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < centres_.size(); ++i)
      d = std::min(d, sdf::Capsule(p, centres_[i], centres_[i + 1], 0.5f * (widths_[i] + widths_[i + 1])));
    return d;
  }
  Vec Tip() const { return centres_.back(); }

 private:
  std::vector<Vec> centres_;
  std::vector<float> widths_;
};

// A jester's cap in a card's own coordinates (origin at the card's middle): a tall point
// and two that flop outwards, a bell on each, over a band.
float JesterCap(Vec q) {
  static const Horn middle({0, 34}, {0, 4}, {-6, -38}, {8, -66}, 21, 3.5f);
  static const Horn side({-20, 34}, {-24, 2}, {-46, -34}, {-66, -14}, 19, 3.5f);
  const Vec mirrored{-q.x, q.y};
  const float band = sdf::RoundRect(q, -56, 32, 56, 58, 8);
  const float centre = middle(q);
  // Gaps keep the points apart where they overlap, as on the small icon.
  float sides = sdf::Subtract(sdf::Union(side(q), side(mirrored)), centre - 5);
  float cap = sdf::Intersect(sdf::Subtract(sdf::Union(sides, centre), band - 5), q.y - 30);
  const Vec tip = middle.Tip(), sideTip = side.Tip();
  float bells = sdf::Union(sdf::Circle(q, tip + Vec{2, -6}, 11), sdf::Circle(q, sideTip + Vec{-3, 8}, 10));
  bells = sdf::Union(bells, sdf::Circle(mirrored, sideTip + Vec{-3, 8}, 10));
  float bandCut = band;
  for (float x : {-30.0f, 0.0f, 30.0f}) bandCut = sdf::Subtract(bandCut, (std::fabs(q.x - x) + std::fabs(q.y - 45)) * 0.7071f - 6);
  return sdf::Union(sdf::Union(cap, bandCut), bells);
}

// The numbers sit towards the card's outer edge, the part the joker in front leaves showing.
float One(Vec q) {
  q = (q - Vec{-34, -18}) * 1.25f;
  float d = sdf::Capsule(q, {6, -58}, {6, 58}, 14);
  return sdf::Union(d, sdf::Capsule(q, {6, -58}, {-24, -34}, 14)) / 1.25f;
}

float Two(Vec q) {
  constexpr Vec c{0, -26};
  constexpr float r = 30;
  const Vec end = c + Vec{std::cos(sdf::kPi / 4), std::sin(sdf::kPi / 4)} * r;
  q = (q - Vec{34, -18}) * 1.25f;
  float d = sdf::Arc(q, c, r, -sdf::kPi, sdf::kPi / 4, 14);
  d = sdf::Union(d, sdf::Capsule(q, end, {-30, 56}, 14));
  return sdf::Union(d, sdf::Capsule(q, {-30, 56}, {34, 56}, 14)) / 1.25f;
}

using Mark = float (*)(Vec);

// One card of the fan, turned by an angle (clockwise) about the pivot.
void DrawCard(Canvas& c, float angle, Rgba field, Mark mark) {
  const Vec centre = kPivot + Rotate({0, -kReach}, angle);
  auto local = [=](Vec p) { return Rotate(p - centre, -angle); };
  auto card = [=](Vec p) { return sdf::RoundRect(local(p), -kHalfW, -kHalfH, kHalfW, kHalfH, kCorner); };
  constexpr float inset = 11;
  auto inner = [=](Vec p) {
    return sdf::RoundRect(local(p), -kHalfW + inset, -kHalfH + inset, kHalfW - inset, kHalfH - inset, kCorner - 6);
  };

  // The shadow falls down and to the right, the way the light falls on the whole tile.
  c.Fill([=](Vec p) { return card(p - Vec{5, 10}); }, Rgba{0, 0, 0, 0.40f}, 22);
  c.Fill(card, kPaper);
  const Rgba top = Lighten(field, 0.18f), bottom = Scale(field, 0.86f);
  c.Fill(inner, [=](Vec p) { return Mix(top, bottom, Clamp01((local(p).y + kHalfH) / (2 * kHalfH))); });
  c.Fill([=](Vec p) { return mark(local(p)); }, kPaper);
  // A faint line where the paper meets the table keeps the cards apart at small sizes.
  c.Fill([=](Vec p) { return sdf::InnerBand(card(p), 0, 2.5f); }, Rgba{0, 0, 0, 0.18f});
}

Image AppIcon(int size) {
  Canvas c(size);
  auto tile = [](Vec p) { return sdf::Circle(p, kCentre, kTileRadius); };

  c.Fill([](Vec p) { return sdf::Circle(p, kCentre + Vec{0, 7}, kTileRadius - 2); }, Rgba{0, 0, 0, 0.35f}, 14);
  // Felt: lighter where the light falls, a slow mottling and a fine nap, darker towards the rim.
  c.Fill(tile, [](Vec p) {
    const Vec light = kCentre + Vec{-60, -80};
    const float t = Clamp01(Length(p - light) / 300);
    const float mottle = noise::Value(p.x / 48, p.y / 48, 64, 64, 4242) - 0.5f;
    const float nap = noise::Value(p.x / 2.5f, p.y / 2.5f, 256, 256, 4243) - 0.5f;
    const Rgba felt = Mix(kFeltLight, kFeltDark, t * t);
    return Scale(felt, 1 + 0.10f * mottle + 0.06f * nap);
  });
  // A raised rim: a dark band with a gold inlay just inside it.
  c.Fill([=](Vec p) { return sdf::InnerBand(tile(p), 0, 16); }, Rgba{0.03f, 0.14f, 0.09f, 0.85f});
  c.Fill([](Vec p) { return sdf::Ring(p, kCentre, kTileRadius - 22, 3.5f); }, Scale(kGold, 0.95f));
  c.Fill([=](Vec p) { return sdf::InnerBand(tile(p), 0, 5); },
         [](Vec p) { return Rgba{1, 1, 1, 0.22f * Clamp01((kCentre.y - p.y) / kTileRadius)}; });

  DrawCard(c, Degrees(-26), kBlue, One);
  DrawCard(c, Degrees(26), kRed, Two);
  DrawCard(c, 0, kGold, JesterCap);

  // A soft sheen over the upper left, kept to the tile.
  Canvas sheen(size);
  sheen.Fill([](Vec p) { return sdf::Circle(p, kCentre + Vec{-150, -190}, 260); }, Rgba{1, 1, 1, 0.10f}, 160);
  sheen.Mask(tile);
  c.img.Draw(sheen.img, 0, 0);
  return c.img;
}

}  // namespace

void AddAppIcons(std::vector<Picture>& out) {
  for (int size : kSizes) out.push_back({"Icons/App/cardgame-" + std::to_string(size), [size] { return AppIcon(size); }});
}

}  // namespace artgen
