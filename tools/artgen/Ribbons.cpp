#include <cmath>

#include "Art.h"
#include "Shapes.h"

namespace artgen {
namespace {

// A banner: a front band, and behind it at each end a tail with a notch,
// joined to the band by a shaded fold.
Image Banner(Rgba base) {
  constexpr int W = 640, H = 120;
  constexpr float L = 84, R = W - 84, T = 12, B = 84;  // the front band
  constexpr float Drop = 20, Fold = 26, Outer = 8, Notch = 28;
  Image img(W, H);

  const std::vector<Vec> leftTail{{Outer, T + Drop}, {L + Fold, T + Drop}, {L + Fold, B + Drop},
                                  {Outer, B + Drop}, {Outer + Notch, (T + B) * 0.5f + Drop}};
  const std::vector<Vec> leftFold{{L, B}, {L + Fold, B}, {L + Fold, B + Drop}};
  auto mirror = [](const std::vector<Vec>& v) {
    std::vector<Vec> m;
    for (const Vec& p : v) m.push_back({W - p.x, p.y});
    return m;
  };
  const std::vector<Vec> rightTail = mirror(leftTail), rightFold = mirror(leftFold);

  auto band = [=](Vec p) { return sdf::RoundRect(p, L, T, R, B, 3); };
  auto tails = [&](Vec p) { return sdf::Union(sdf::Polygon(p, leftTail), sdf::Polygon(p, rightTail)); };
  auto folds = [&](Vec p) { return sdf::Union(sdf::Polygon(p, leftFold), sdf::Polygon(p, rightFold)); };
  auto whole = [&](Vec p) { return sdf::Union(band(p), tails(p)); };

  img.Fill([&](Vec p) { return whole(p - Vec{0, 6}); }, Rgba{0, 0, 0, 0.40f}, 12);

  const Rgba edge = WithAlpha(Scale(base, 0.30f), 0.9f);
  // The tails are further back and turned from the light.
  img.Fill(tails, [=](Vec p) {
    const float t = Clamp01((p.y - T - Drop) / (B - T));
    return Mix(Scale(base, 0.80f), Scale(base, 0.62f), t);
  });
  img.Fill([&](Vec p) { return sdf::InnerBand(tails(p), -0.2f, 1.6f); }, edge);
  // The band hangs in front, so it shades the tails where they pass behind it.
  Image shade(W, H);
  shade.Fill([&](Vec p) { return band(p - Vec{0, 3}); }, Rgba{0, 0, 0, 0.45f}, 16);
  shade.Mask(tails);
  img.Draw(shade, 0, 0);
  img.Fill(folds, [=](Vec p) { return Mix(Scale(base, 0.38f), Scale(base, 0.48f), Clamp01((p.y - B) / Drop)); });
  img.Fill([&](Vec p) { return sdf::InnerBand(folds(p), -0.2f, 1.2f); }, edge);

  // The band bulges a little towards the viewer: lit above, shaded below and at its ends.
  const Rgba high = Lighten(base, 0.28f), low = Scale(base, 0.82f);
  img.Fill(band, [=](Vec p) {
    const float t = Clamp01((p.y - T) / (B - T));
    const float across = t < 0.45f ? t / 0.45f : 1.0f;
    Rgba c = Mix(high, base, across);
    if (t > 0.45f) c = Mix(base, low, (t - 0.45f) / 0.55f);
    const float end = std::fabs(p.x - W * 0.5f) / (R - L) * 2;
    // A faint diagonal weave, so the band reads as cloth up close.
    const float weave = 0.015f * std::sin((p.x + p.y) * 2 * sdf::kPi / 4);
    return Scale(c, 1 - 0.10f * end * end + weave);
  });
  img.Fill([=](Vec p) { return sdf::InnerBand(band(p), 1.2f, 3.4f); },
           [=](Vec p) { return Rgba{1, 1, 1, 0.50f * (1 - Clamp01((p.y - T) / 20))}; });

  // Stitching just inside the long edges, on the band and on both tails.
  const Rgba stitch = WithAlpha(Lighten(base, 0.55f), 0.70f);
  const Rgba stitchShade = WithAlpha(Scale(base, 0.40f), 0.45f);
  auto stitches = [](Vec p, float y, float x0, float x1) {
    constexpr float Dash = 11, Gap = 7;
    // Only whole dashes, centred in the span, so both ends look the same.
    const float count = std::floor((x1 - x0 + Gap) / (Dash + Gap));
    const float used = count * (Dash + Gap) - Gap;
    x0 += (x1 - x0 - used) * 0.5f;
    x1 = x0 + used;
    const float local = std::fmod(std::fabs(p.x - x0), Dash + Gap);
    const float along = std::fabs(local - Dash * 0.5f) - Dash * 0.5f;
    const float outside = std::max(x0 - p.x, p.x - x1);
    return sdf::Intersect(std::fabs(p.y - y) - 1.0f, std::max(along, outside)) - 0.4f;
  };
  auto seam = [&](auto&& line) {
    img.Fill([&](Vec p) { return line(p - Vec{0, 1}); }, stitchShade);
    img.Fill(line, stitch);
  };
  for (float y : {T + Drop + 7.0f, B + Drop - 7.0f}) {
    auto tailLine = [=](Vec p) {
      const Vec q{p.x < W * 0.5f ? p.x : W - p.x, p.y};
      return stitches(q, y, Outer + 16, L - 6);
    };
    seam(tailLine);
  }
  for (float y : {T + 7.0f, B - 7.0f}) seam([=](Vec p) { return stitches(p, y, L + 10, R - 10); });

  img.Fill([=](Vec p) { return sdf::InnerBand(band(p), -0.2f, 1.6f); }, edge);
  return img;
}

}  // namespace

void AddRibbons(std::vector<Picture>& out) {
  out.push_back({"Sprites/Ribbons/@1x/ribbon_title", [] { return Banner({0.22f, 0.42f, 0.80f, 1}); }});
  out.push_back({"Sprites/Ribbons/@1x/ribbon_won", [] { return Banner({0.93f, 0.72f, 0.26f, 1}); }});
  out.push_back({"Sprites/Ribbons/@1x/ribbon_lost", [] { return Banner({0.62f, 0.30f, 0.28f, 1}); }});
  out.push_back({"Sprites/Ribbons/@1x/ribbon_dialog", [] { return Banner({0.18f, 0.50f, 0.50f, 1}); }});
}

}  // namespace artgen
