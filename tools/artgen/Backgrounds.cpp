#include <cmath>

#include "Art.h"
#include "Noise.h"

namespace artgen {
namespace {

constexpr int kTile = 512;
constexpr float kTileF = static_cast<float>(kTile);

void Put(Image& img, int x, int y, Rgba c) {
  img.At(x, y) = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
}

// Felt: a close nap of fibres over a faint, slow mottling, all wrapping at the tile's edge.
Image Felt(Rgba base, uint32_t seed) {
  Image img(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float mottle = noise::GradientFractal(fx, fy, kTileF, 4, 4, 4, seed) - 0.5f;
      const float nap = noise::Fractal(fx, fy, kTileF, 128, 128, 2, seed + 7) - 0.5f;
      // Short fibres lying mostly one way catch the light in streaks.
      const float fibre = noise::Value(fx / kTileF * 256, fy / kTileF * 64, 256, 64, seed + 11) - 0.5f;
      const float grain = noise::Grain(x, y, seed + 13);
      const float k = 1 + 0.16f * mottle + 0.16f * nap + 0.08f * fibre + 0.07f * grain;
      Put(img, x, y, Scale(base, k));
    }
  return img;
}

// Planks running across, each with its own grain and tint, and a butt joint somewhere along it.
Image Wood(uint32_t seed) {
  constexpr int Planks = 4, PlankH = kTile / Planks;
  constexpr int Far = 1 << 20;  // a period no board reaches: its grain need not wrap, its joint hides the seam
  const Rgba light{0.66f, 0.45f, 0.26f, 1}, dark{0.42f, 0.26f, 0.13f, 1};
  Image img(kTile, kTile);
  for (int y = 0; y < kTile; ++y) {
    const int plank = y / PlankH;
    const float ly = static_cast<float>(y % PlankH);
    const uint32_t ps = seed + static_cast<uint32_t>(plank) * 101u;
    // Joints well apart from one plank to the next, as boards are laid; a little jitter keeps it loose.
    static constexpr int kJoints[Planks] = {80, 340, 190, 450};
    const int joint = kJoints[plank] + static_cast<int>(noise::Hash(static_cast<uint32_t>(plank), 3, seed) % 41) - 20;
    const float tint = 0.90f + 0.16f * noise::Lattice(plank, 5, seed);
    for (int x = 0; x < kTile; ++x) {
      // Along the board from its joint, so the grain breaks only there.
      const int along = noise::Wrap(x - joint, kTile);
      const float u = static_cast<float>(along), v = ly;
      // Growth rings drift slowly along the board and bunch up unevenly across it.
      const float drift = noise::GradientFractal(u, v, kTileF, 1, 2, 2, ps) - 0.5f;
      const float wiggle = noise::Gradient(u / 220, v / 14, Far, Far, ps + 1) - 0.5f;
      const float rings = v / PlankH * 7.0f + 4.5f * drift + 0.6f * wiggle;
      // Each ring darkens slowly towards its late wood, then turns light again at once.
      const float phase = rings - std::floor(rings);
      const float late = phase < 0.8f ? phase / 0.8f : (1 - phase) / 0.2f;
      const float ring = late * late * late;
      // Long thin fibres between the rings.
      const float fibre = noise::Value(u / 40, v / 1.3f, Far, Far, ps + 2) - 0.5f;
      const float grain = noise::Grain(x, y, seed + 9);
      const float patch = noise::Gradient(u / 170, v / 90, Far, Far, ps + 3) - 0.5f;
      const float k = 0.82f - 0.55f * ring + 0.30f * fibre + 0.06f * grain + 0.30f * patch;
      Rgba c = Scale(Mix(dark, light, Clamp01(k)), tint);
      // Bevelled seams between planks and at each joint, lit from above and the left.
      if (ly < 2) c = Scale(c, 0.42f);
      else if (ly < 4) c = Lighten(c, 0.10f);
      else if (ly > PlankH - 4) c = Scale(c, 0.86f);
      if (along < 2) c = Scale(c, 0.45f);
      else if (along < 4) c = Lighten(c, 0.08f);
      else if (along > kTile - 3) c = Scale(c, 0.86f);
      Put(img, x, y, c);
    }
  }
  return img;
}

// Slate: cool grey stone with cloudy patches, soft layering, faint veins and a fine grain.
Image Slate(uint32_t seed) {
  const Rgba base{0.22f, 0.25f, 0.28f, 1};
  Image img(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float cloud = noise::GradientFractal(fx, fy, kTileF, 4, 4, 5, seed) - 0.5f;
      const float layer = noise::GradientFractal(fx, fy, kTileF, 2, 12, 3, seed + 5) - 0.5f;
      const float ridge = 1 - std::fabs(2 * noise::GradientFractal(fx, fy, kTileF, 3, 3, 4, seed + 7) - 1);
      const float vein = std::pow(ridge, 14.0f);
      const float fine = noise::Value(fx / 2, fy / 2, kTile / 2, kTile / 2, seed + 11) - 0.5f;
      const float grain = noise::Grain(x, y, seed + 3);
      const float k = 1 + 0.45f * cloud + 0.18f * layer + 0.10f * vein + 0.08f * fine + 0.07f * grain;
      Rgba c = Scale(base, k);
      c.b += 0.04f * cloud;
      Put(img, x, y, c);
    }
  return img;
}

}  // namespace

void AddBackgrounds(std::vector<Picture>& out) {
  out.push_back({"Backgrounds/felt_green", [] { return Felt({0.09f, 0.33f, 0.22f, 1}, 1001); }});
  out.push_back({"Backgrounds/felt_blue", [] { return Felt({0.10f, 0.24f, 0.42f, 1}, 1002); }});
  out.push_back({"Backgrounds/felt_red", [] { return Felt({0.44f, 0.11f, 0.13f, 1}, 1003); }});
  out.push_back({"Backgrounds/wood", [] { return Wood(2001); }});
  out.push_back({"Backgrounds/slate", [] { return Slate(3001); }});
}

}  // namespace artgen
