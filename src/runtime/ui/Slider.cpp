/*
 * Turns touches into a value and the value into the places of three child objects. A touch passes
 * through Track to SetValue, which cleans and stores the value and tells the listeners but moves
 * nothing. Update then reads the stored value through Normalized and places the fill and the
 * handle, so a value set from code shows in the same way. Awake has to come first, as it makes the
 * children and records the track height.
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"

namespace runtime {

// The bounds are sorted because std::clamp needs lo <= hi; a slider set up to run from 10 down to
// 0 still works.
float Slider::Clean(float value) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  value = std::clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValueWithoutNotify(float value) { value_ = Clean(value); }

void Slider::SetValue(float value) {
  const float clean = Clean(value);
  if (clean == value_) return;
  value_ = clean;
  // Walking a copy lets a listener add or remove listeners during the report.
  const auto listeners = onValueChanged;
  for (const auto& l : listeners)
    if (l) l(value_);
}

// An empty range gives 0 instead of dividing by zero. Reversed bounds work too: from 10 to 0, the
// value 2.5 gives -7.5 / -10 = 0.75.
float Slider::Normalized() const { return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue); }

void Slider::Awake() {
  GameObject& self = Object();
  self.SetTouchable(true);
  const float h = self.RectHeight();
  trackHeight_ = h;
  GameObject& track = GetWorld().CreateObject(self.Name() + "_track", &self);
  track.SetRect(self.RectWidth(), h);
  auto& trackSprite = track.AddComponent<SpriteRenderer>();
  trackSprite.color = theme::TRACK;
  trackSprite.cornerRadius = h / 2;
  GameObject& fill = GetWorld().CreateObject(self.Name() + "_fill", &self);
  fill.SetRect(0, h, {0, 0.5f});
  auto& fillSprite = fill.AddComponent<SpriteRenderer>();
  fillSprite.color = theme::ACCENT;
  fillSprite.cornerRadius = h / 2;
  GameObject& handle = GetWorld().CreateObject(self.Name() + "_handle", &self);
  handle.SetRect(h * 2.2f, h * 2.2f);
  auto& handleSprite = handle.AddComponent<SpriteRenderer>();
  handleSprite.color = theme::HANDLE;
  handleSprite.cornerRadius = h * 1.1f;
  track_ = &track;
  fill_ = &fill;
  handle_ = &handle;
  value_ = Clean(value_);
}

float Slider::HandleSize() const {
  const float base = trackHeight_ * 2.2f;
  const World& w = GetWorld();
  if (!theme::IsUpright(w.WindowSize()) || Object().GetLayer() != Layer::Overlay) return base;
  // On a 1080 x 1920 window one dp is 2.625 px, so the knob needs 1.01 * 32 * 2.625, about 84.8
  // px; at 2 px per unit that makes 42.4 units.
  const float pixelsPerUnit = w.OverlayScale() * Object().LossyScale().y;
  if (pixelsPerUnit <= 0) return base;
  // A hair over the least, so rounding to pixels never falls short of it.
  return std::max(base, 1.01f * theme::MIN_KNOB_DP * theme::PixelsPerDp(w.WindowSize()) / pixelsPerUnit);
}

void Slider::Update() {
  GameObject& self = Object();
  const float handle = HandleSize();
  const float height = std::max(trackHeight_, handle);
  if (self.RectHeight() != height) self.SetRect(self.RectWidth(), height, self.Pivot());
  const float width = self.RectWidth();
  const float left = -self.Pivot().x * width;
  const float middle = (0.5f - self.Pivot().y) * height;
  const float x = left + width * Normalized();
  track_->SetLocalPosition({left + width / 2, middle, -0.05f});
  if (track_->RectWidth() != width) track_->SetRect(width, trackHeight_);
  fill_->SetLocalPosition({left, middle, -0.1f});
  fill_->SetRect(x - left, trackHeight_, {0, 0.5f});
  handle_->SetLocalPosition({x, middle, -0.2f});
  if (handle_->RectWidth() != handle) {
    handle_->SetRect(handle, handle);
    handle_->GetComponent<SpriteRenderer>()->cornerRadius = handle / 2;
  }
}
void Slider::Track(const Touch& touch) {
  const Vec3 local = Object().WorldToLocal({touch.point.x, touch.point.y, 0});
  const float width = Object().RectWidth();
  if (width <= 0) return;
  // local.x counts from the pivot, so the pivot's offset is added back: width 200, pivot 0.5 and
  // local.x 50 give (50 + 100) / 200 = 0.75.
  const float t = (local.x + Object().Pivot().x * width) / width;
  SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

}  // namespace runtime
