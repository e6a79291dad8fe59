#include <algorithm>
#include <array>

#include "Art.h"
#include "Shapes.h"

namespace artgen {
namespace {

enum class State { Normal, Hover, Pressed };

struct Style {
  const char* prefix;
  Rgba base;
};

// Gold matches the interface's button colour; the others sit beside it in weight.
constexpr std::array<Style, 5> kStyles{{
    {"gold_", {0.93f, 0.72f, 0.26f, 1}},
    {"green_", {0.30f, 0.68f, 0.36f, 1}},
    {"red_", {0.84f, 0.29f, 0.24f, 1}},
    {"blue_", {0.27f, 0.52f, 0.86f, 1}},
    {"grey_", {0.60f, 0.62f, 0.64f, 1}},
}};

constexpr const char* kStateNames[] = {"Normal", "Hover", "Pressed"};

Rgba StateColour(Rgba base, State state) {
  switch (state) {
    // Brighter without washing out: a little more of the colour, then a little white.
    case State::Hover: {
      const Rgba up{std::min(base.r * 1.10f, 1.0f), std::min(base.g * 1.10f, 1.0f), std::min(base.b * 1.10f, 1.0f), base.a};
      return Lighten(up, 0.08f);
    }
    case State::Pressed: return Scale(base, 0.84f);
    case State::Normal: break;
  }
  return base;
}

// A slab seen from slightly above: a darker lip under the face gives it depth,
// and pressing pushes the face down onto the lip.
Image Slab(Rgba base, State state) {
  constexpr int W = 256, H = 80;
  constexpr float L = 4, R = 252, Top = 3, Radius = 22;
  const bool pressed = state == State::Pressed;
  const float faceTop = pressed ? Top + 5 : Top;
  const float faceBottom = pressed ? 72.0f : 67.0f;
  constexpr float lipBottom = 74;
  const Rgba c = StateColour(base, state);
  Image img(W, H);

  auto face = [=](Vec p) { return sdf::RoundRect(p, L, faceTop, R, faceBottom, Radius); };
  auto lip = [=](Vec p) { return sdf::RoundRect(p, L, faceTop + 6, R, lipBottom, Radius); };
  auto whole = [=](Vec p) { return sdf::Union(face(p), lip(p)); };

  // Soft shadow on the table; a pressed button sits closer so it casts less.
  const float shadowSoft = pressed ? 6.0f : 10.0f;
  const float shadowAlpha = pressed ? 0.32f : 0.42f;
  img.Fill([=](Vec p) { return sdf::RoundRect(p, L + 2, Top + 8, R - 2, lipBottom + 2, Radius); },
           Rgba{0, 0, 0, shadowAlpha}, shadowSoft);

  const Rgba lipTop = Scale(c, 0.62f), lipLow = Scale(c, 0.46f);
  img.Fill(lip, [=](Vec p) { return Mix(lipTop, lipLow, Clamp01((p.y - faceBottom + 8) / 14)); });

  const Rgba faceHigh = Lighten(c, pressed ? 0.02f : 0.26f), faceLow = Scale(c, pressed ? 0.98f : 0.90f);
  img.Fill(face, [=](Vec p) {
    const float t = Clamp01((p.y - faceTop) / (faceBottom - faceTop));
    return Mix(faceHigh, faceLow, t);
  });

  if (pressed) {
    // Pushed in: the top edge falls into shade instead of catching the light.
    img.Fill([=](Vec p) { return sdf::InnerBand(face(p), -2, 10); },
             [=](Vec p) { return Rgba{0, 0, 0, 0.42f * (1 - Clamp01((p.y - faceTop) / 14))}; }, 7);
    // Light still catches the lower edge, which now faces up a little.
    img.Fill([=](Vec p) { return sdf::InnerBand(face(p), 1.2f, 3.0f); },
             [=](Vec p) { return Rgba{1, 1, 1, 0.28f * Clamp01((p.y - faceBottom + 14) / 12)}; });
  } else {
    // Gloss over the upper half and a bright rim along the top edge.
    Image gloss(W, H);
    gloss.Fill([=](Vec p) { return sdf::RoundRect(p, L + 10, faceTop + 4, R - 10, faceTop + 30, 16); },
               [=](Vec p) {
                 const float t = Clamp01((p.y - faceTop - 4) / 26);
                 return Rgba{1, 1, 1, 0.30f * (1 - t) + 0.04f};
               },
               3);
    gloss.Mask(face);
    img.Draw(gloss, 0, 0);
    img.Fill([=](Vec p) { return sdf::InnerBand(face(p), 1.2f, 3.6f); },
             [=](Vec p) { return Rgba{1, 1, 1, 0.60f * (1 - Clamp01((p.y - faceTop) / 26))}; });
    // A faint shade where the face meets the lip.
    img.Fill([=](Vec p) { return sdf::InnerBand(face(p), 0, 4); },
             [=](Vec p) { return Rgba{0, 0, 0, 0.14f * Clamp01((p.y - faceBottom + 14) / 14)}; }, 3);
  }

  // A dark edge so the button reads on any table colour.
  img.Fill([=](Vec p) { return sdf::InnerBand(whole(p), -0.2f, 1.6f); }, WithAlpha(Scale(c, 0.32f), 0.85f));
  return img;
}

// A round icon button: a dark green well in a gold rim, so a light icon reads inside it.
Image Medallion(State state) {
  constexpr int S = 96;
  const bool pressed = state == State::Pressed;
  const Vec centre{48, pressed ? 48.0f : 44.0f};
  constexpr float R = 42, Well = 33;
  const Rgba gold = StateColour({0.93f, 0.72f, 0.26f, 1}, state);
  // The well brightens less than the rim on hover, or its green turns grey.
  const Rgba wellBase{0.13f, 0.36f, 0.25f, 1};
  const Rgba green = state == State::Hover ? Mix(wellBase, {0.16f, 0.48f, 0.33f, 1}, 0.7f) : StateColour(wellBase, state);
  Image img(S, S);

  img.Fill([=](Vec p) { return sdf::Circle(p, {48, 54}, R - 1); }, Rgba{0, 0, 0, pressed ? 0.32f : 0.42f},
           pressed ? 6.0f : 10.0f);
  // The lip under the face.
  img.Fill([=](Vec p) { return sdf::Circle(p, {48, 50}, R); },
           [=](Vec p) { return Mix(Scale(gold, 0.60f), Scale(gold, 0.44f), Clamp01((p.y - 50) / 42)); });

  auto rim = [=](Vec p) { return sdf::Circle(p, centre, R); };
  img.Fill(rim, [=](Vec p) {
    const float t = Clamp01((p.y - centre.y + R) / (2 * R));
    return Mix(Lighten(gold, pressed ? 0.0f : 0.30f), Scale(gold, 0.86f), t);
  });
  if (!pressed)
    img.Fill([=](Vec p) { return sdf::InnerBand(rim(p), 1.0f, 3.2f); },
             [=](Vec p) { return Rgba{1, 1, 1, 0.65f * (1 - Clamp01((p.y - centre.y + R) / 36))}; });

  // The well is sunk into the rim: light on its lower edge, shade on its upper one.
  auto well = [=](Vec p) { return sdf::Circle(p, centre, Well); };
  img.Fill([=](Vec p) { return sdf::Circle(p, centre, Well + 1.8f); },
           [=](Vec p) { return Mix(Scale(gold, 0.45f), Lighten(gold, 0.45f), Clamp01((p.y - centre.y + Well) / (2 * Well))); });
  img.Fill(well, [=](Vec p) {
    const float d = Length(p - (centre + Vec{0, -10})) / (Well * 1.6f);
    return Mix(Lighten(green, 0.18f), Scale(green, 0.70f), Clamp01(d));
  });
  img.Fill([=](Vec p) { return sdf::InnerBand(well(p), -1, pressed ? 12.0f : 8.0f); },
           [=](Vec p) { return Rgba{0, 0, 0, 0.40f * (1 - Clamp01((p.y - centre.y + Well) / 24))}; }, 6);

  img.Fill([=](Vec p) { return sdf::InnerBand(sdf::Union(rim(p), sdf::Circle(p, {48, 50}, R)), -0.2f, 1.6f); },
           WithAlpha(Scale(gold, 0.30f), 0.85f));
  return img;
}

}  // namespace

void AddButtons(std::vector<Picture>& out) {
  for (const Style& style : kStyles)
    for (int s = 0; s < 3; ++s)
      out.push_back({std::string("Sprites/Buttons/@1x/") + style.prefix + kStateNames[s],
                     [base = style.base, s] { return Slab(base, static_cast<State>(s)); }});
  for (int s = 0; s < 3; ++s)
    out.push_back({std::string("Sprites/Buttons/@1x/round_") + kStateNames[s], [s] { return Medallion(static_cast<State>(s)); }});
}

}  // namespace artgen
