/*
 * Keeps a picked colour both as RGB and as hue, saturation and value, and shows it through child
 * sprites. Touches reach Pick through Track, and keys reach it through StepHue and StepArea; Pick
 * converts to RGB, repaints and then tells the listeners. SetColor goes the other way, from RGB to
 * HSV, and tells no listener. Layout works out the rectangles that both the markers and the touch
 * handling read, so it has to run before either.
 */
#include "runtime/ui/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"

namespace runtime {

namespace {
// Stored preferences can hold anything; a component that is not a number counts as 0.
float Unit(float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; }

// Alpha is left out, so a change of alpha alone neither repaints nor reaches the listeners.
bool SameRgb(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Neighbouring cells overlap by this share of a cell, so that rounding to whole pixels leaves no
// seam between them; the later cell covers the overlap.
constexpr float CELL_OVERLAP = 0.15f;

// With 16 columns the first centre is 0.03125 and the last 0.96875, so the cells never show the
// exact ends of the range.
float CellCentre(int index, int count) { return (static_cast<float>(index) + 0.5f) / static_cast<float>(count); }
}  // namespace

// The hue picks one of six sectors and f is the position inside it. Hue 0.25 at full saturation
// and value gives h6 = 1.5, sector 1, f = 0.5 and q = 0.5, so the result is (0.5, 1, 0).
Color HsvToRgb(Hsv hsv, float alpha) {
  const float s = Unit(hsv.s), v = Unit(hsv.v);
  // Only the fraction counts: 1 becomes 0 and -0.25 becomes 0.75.
  const float h = std::isfinite(hsv.h) ? hsv.h - std::floor(hsv.h) : 0.0f;
  const float h6 = h * 6.0f;
  const float f = h6 - std::floor(h6);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // h just below 1 can round to a sixth sector, which is red again.
  switch (static_cast<int>(h6) % 6) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

// The largest channel picks the third of the colour circle and the other two place the hue within
// it: (0.5, 1, 0) gives (0 - 0.5) / 1 + 2 = 1.5, then 0.25 after the division by 6.
Hsv RgbToHsv(Color rgb, Hsv keep) {
  const float r = Unit(rgb.r), g = Unit(rgb.g), b = Unit(rgb.b);
  const float max = std::max({r, g, b}), min = std::min({r, g, b});
  const float range = max - min;
  Hsv out = keep;
  out.v = max;
  // Black leaves before the division by max, and a grey leaves below before the division by range,
  // with its saturation already set to 0.
  if (max <= 0) return out;
  out.s = range / max;
  if (range <= 0) return out;
  float h;
  if (max == r)
    h = (g - b) / range;
  else if (max == g)
    h = (b - r) / range + 2;
  else
    h = (r - g) / range + 4;
  h /= 6;
  // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.083, which wraps to
  // 0.917.
  if (h < 0) h += 1;
  // Adding 1 to a tiny negative hue can round to exactly 1.
  if (h >= 1) h -= 1;
  out.h = h;
  return out;
}

void ColorPicker::SetColor(Color color) {
  if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b))
    Log::Warning("A colour picker was given a colour that is not a number; 0 is used instead");
  const Color clean{Unit(color.r), Unit(color.g), Unit(color.b), color.a};
  // Leaving hsv_ alone matters when a listener hands the picked colour back: a hue of 1 converts
  // to 0, which would throw the marker to the other end of the strip.
  if (SameRgb(clean, color_)) {
    color_.a = clean.a;
    return;
  }
  color_ = clean;
  hsv_ = RgbToHsv(color_, hsv_);
  // Before Awake there are no sprites to paint; Awake shows the stored colour itself.
  if (built_) ShowColor();
}

// Ring and fill are children of the outer object, so PlaceMarkers moves all three with one
// position. Their sizes come from SizeRing.
ColorPicker::Marker ColorPicker::MakeMarker(const char* name) {
  World& world = GetWorld();
  Marker m;
  m.object = &world.CreateObject(Object().Name() + name, &Object());
  m.object->AddComponent<SpriteRenderer>().color = theme::TEXT_DARK;
  m.ring = &world.CreateObject(Object().Name() + name + "_ring", m.object);
  m.ring->AddComponent<SpriteRenderer>().color = theme::HANDLE;
  m.ring->SetLocalPosition({0, 0, -0.01f});
  GameObject& fill = world.CreateObject(Object().Name() + name + "_fill", m.object);
  fill.SetLocalPosition({0, 0, -0.02f});
  m.fill = &fill.AddComponent<SpriteRenderer>();
  return m;
}

void ColorPicker::Awake() {
  GameObject& self = Object();
  self.SetTouchable(true);
  World& world = GetWorld();
  areaObject_ = &world.CreateObject(self.Name() + "_sv", &self);
  // The order of creation must match the index row * AREA_COLUMNS + column used by Layout and
  // PaintArea.
  for (int row = 0; row < AREA_ROWS; ++row)
    for (int column = 0; column < AREA_COLUMNS; ++column)
      areaCells_.push_back(&world.CreateObject("cell", areaObject_).AddComponent<SpriteRenderer>());
  hueObject_ = &world.CreateObject(self.Name() + "_hue", &self);
  for (int i = 0; i < HUE_CELLS; ++i) {
    auto& cell = world.CreateObject("cell", hueObject_).AddComponent<SpriteRenderer>();
    // The strip does not depend on the picked colour, so its cells are painted just this once.
    cell.color = HsvToRgb({CellCentre(i, HUE_CELLS), 1, 1});
    hueCells_.push_back(&cell);
  }
  GameObject& swatch = world.CreateObject(self.Name() + "_swatch", &self);
  swatchSprite_ = &swatch.AddComponent<SpriteRenderer>();
  areaMarker_ = MakeMarker("_svMarker");
  hueMarker_ = MakeMarker("_hueMarker");
  built_ = true;
  // Layout dereferences the children made above, so all of them must exist by now.
  Layout();
  ShowColor();
}

// hueShare is not watched here; a new value takes effect at the next Layout.
void ColorPicker::Update() {
  const GameObject& self = Object();
  if (self.RectWidth() != laidOutWidth_ || self.RectHeight() != laidOutHeight_ || !(self.Pivot() == laidOutPivot_))
    Layout();
}

namespace {
// The pivot is set to the lower left corner, so the position given is that corner.
void SetBox(GameObject& o, Vec3 lowerLeft, float width, float height) {
  o.SetLocalPosition(lowerLeft);
  o.SetRect(std::max(width, 0.0f), std::max(height, 0.0f), {0, 0});
}

// A ring around a fill: a dark rim, a light ring and the fill, each a pill of its own.
void SizeRing(GameObject& outer, GameObject& ring, SpriteRenderer& fill, float width, float height) {
  // A marker 100 across has a border of 12, which makes the ring 88 and the fill 64.
  const float border = 0.12f * std::min(width, height);
  auto pill = [](GameObject& o, float w, float h) {
    o.SetRect(std::max(w, 0.0f), std::max(h, 0.0f));
    o.GetComponent<SpriteRenderer>()->cornerRadius = std::max(std::min(w, h), 0.0f) / 2;
  };
  pill(outer, width, height);
  pill(ring, width - border, height - border);
  pill(fill.Object(), width - 3 * border, height - 3 * border);
}
}  // namespace

// A 200 by 100 picker with a centred pivot and the default hueShare gets a gap of 4, a swatch 32
// wide and a strip 14 high. The area is then 164 by 82 from (-100, -32), and the swatch starts at
// x = 68.
void ColorPicker::Layout() {
  GameObject& self = Object();
  const float w = std::max(self.RectWidth(), 0.0f), h = std::max(self.RectHeight(), 0.0f);
  // The unclamped sizes are kept because Update compares against them; a clamped negative size
  // would lay out again on every update.
  laidOutWidth_ = self.RectWidth();
  laidOutHeight_ = self.RectHeight();
  laidOutPivot_ = self.Pivot();
  const float left = -self.Pivot().x * w, bottom = -self.Pivot().y * h;
  gap_ = 0.04f * std::min(w, h);
  const float swatchWidth = 0.16f * w, hueHeight = std::clamp(hueShare, 0.05f, 0.5f) * h;
  area_ = {left, bottom + hueHeight + gap_, std::max(w - swatchWidth - gap_, 0.0f), std::max(h - hueHeight - gap_, 0.0f)};
  hue_ = {left, bottom, area_.width, hueHeight};
  swatch_ = {left + area_.width + gap_, bottom, swatchWidth, h};

  SetBox(*areaObject_, {area_.x, area_.y, -0.1f}, area_.width, area_.height);
  const float cellWidth = area_.width / AREA_COLUMNS, cellHeight = area_.height / AREA_ROWS;
  for (int row = 0; row < AREA_ROWS; ++row)
    for (int column = 0; column < AREA_COLUMNS; ++column) {
      // The last column and row do not grow, or they would stick out past the area.
      const float grow = column < AREA_COLUMNS - 1 ? 1 + CELL_OVERLAP : 1;
      const float rise = row < AREA_ROWS - 1 ? 1 + CELL_OVERLAP : 1;
      SetBox(areaCells_[static_cast<size_t>(row * AREA_COLUMNS + column)]->Object(),
             {static_cast<float>(column) * cellWidth, static_cast<float>(row) * cellHeight, 0}, cellWidth * grow,
             cellHeight * rise);
    }
  SetBox(*hueObject_, {hue_.x, hue_.y, -0.1f}, hue_.width, hue_.height);
  const float hueCell = hue_.width / HUE_CELLS;
  for (int i = 0; i < HUE_CELLS; ++i)
    SetBox(hueCells_[static_cast<size_t>(i)]->Object(), {static_cast<float>(i) * hueCell, 0, 0},
           hueCell * (i < HUE_CELLS - 1 ? 1 + CELL_OVERLAP : 1), hue_.height);
  SetBox(swatchSprite_->Object(), {swatch_.x, swatch_.y, -0.1f}, swatch_.width, swatch_.height);
  swatchSprite_->cornerRadius = 0.2f * std::min(swatch_.width, swatch_.height);

  const float dot = 0.1f * std::min(area_.width, area_.height);
  SizeRing(*areaMarker_.object, *areaMarker_.ring, *areaMarker_.fill, dot, dot);
  SizeRing(*hueMarker_.object, *hueMarker_.ring, *hueMarker_.fill, 0.45f * hue_.height, 1.3f * hue_.height);
  // The markers sit relative to the rectangles, so they move even though the colour is the same.
  PlaceMarkers();
}

void ColorPicker::PlaceMarkers() {
  areaMarker_.object->SetLocalPosition(
      {area_.x + hsv_.s * area_.width, area_.y + hsv_.v * area_.height, -0.3f});
  hueMarker_.object->SetLocalPosition({hue_.x + hsv_.h * hue_.width, hue_.y + hue_.height / 2, -0.3f});
}

void ColorPicker::Paint(SpriteRenderer& sprite, Color color) {
  // Sprite colours are plain fields: a change has to be reported for the frame to be drawn.
  if (sprite.color == color) return;
  sprite.color = color;
  GetWorld().MarkChanged();
}

// A new hue changes all 192 cells, while saturation and value only move the marker. paintedHue_
// starts at -1, outside the hue range, so the first call always paints.
void ColorPicker::PaintArea() {
  if (hsv_.h == paintedHue_) return;
  paintedHue_ = hsv_.h;
  for (int row = 0; row < AREA_ROWS; ++row)
    for (int column = 0; column < AREA_COLUMNS; ++column)
      Paint(*areaCells_[static_cast<size_t>(row * AREA_COLUMNS + column)],
            HsvToRgb({hsv_.h, CellCentre(column, AREA_COLUMNS), CellCentre(row, AREA_ROWS)}));
}

void ColorPicker::ShowColor() {
  const Color opaque{color_.r, color_.g, color_.b, 1};
  Paint(*swatchSprite_, opaque);
  Paint(*areaMarker_.fill, opaque);
  Paint(*hueMarker_.fill, HsvToRgb({hsv_.h, 1, 1}));
  PaintArea();
  PlaceMarkers();
}

// The part is chosen once, at the press, and kept for the whole drag, so a finger that slides off
// the area stays on it with its values held at the edge.
void ColorPicker::OnTouchDown(const Touch& touch) {
  const Vec3 local = Object().WorldToLocal({touch.point.x, touch.point.y, 0});
  // The gaps between the parts belong to the nearer part; the swatch takes nothing.
  if (local.x > area_.x + area_.width + gap_ / 2)
    grabbed_ = Part::None;
  else
    grabbed_ = local.y >= area_.y - gap_ / 2 ? Part::Area : Part::Hue;
  Track(touch);
}

void ColorPicker::Track(const Touch& touch) {
  if (grabbed_ == Part::None || !built_) return;
  const Vec3 local = Object().WorldToLocal({touch.point.x, touch.point.y, 0});
  Hsv next = hsv_;
  if (grabbed_ == Part::Area) {
    // A picker too small to have an area would divide by zero below.
    if (area_.width <= 0 || area_.height <= 0) return;
    next.s = Unit((local.x - area_.x) / area_.width);
    next.v = Unit((local.y - area_.y) / area_.height);
  } else {
    if (hue_.width <= 0) return;
    next.h = Unit((local.x - hue_.x) / hue_.width);
  }
  if (next == hsv_) return;
  Pick(next);
}

void ColorPicker::StepHue(int steps) {
  Hsv next = hsv_;
  // fmod keeps the sign, so one step back from 0 gives -1/36, which the next line turns into about
  // 0.972.
  next.h = std::fmod(next.h + static_cast<float>(steps) / HUE_CELLS, 1.0f);
  if (next.h < 0) next.h += 1.0f;
  if (!(next == hsv_)) Pick(next);
}

void ColorPicker::StepArea(int across, int up) {
  Hsv next = hsv_;
  next.s = Unit(next.s + static_cast<float>(across) / AREA_COLUMNS);
  next.v = Unit(next.v + static_cast<float>(up) / AREA_ROWS);
  if (!(next == hsv_)) Pick(next);
}

// hsv_ is stored as picked, not read back from the RGB colour, which could not tell the hue of a
// grey.
void ColorPicker::Pick(Hsv hsv) {
  hsv_ = hsv;
  const Color picked = HsvToRgb(hsv_, color_.a);
  const bool changed = !SameRgb(picked, color_);
  color_ = picked;
  ShowColor();
  // Moving the hue of a grey gets this far: the marker and the cells change, but the RGB colour
  // does not, so nothing is reported.
  if (!changed) return;
  // A listener may end the screen; run a copy.
  const auto listeners = onColorChanged;
  for (const auto& l : listeners)
    if (l) l(color_);
}

}  // namespace runtime
