#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"

namespace runtime {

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
  const auto listeners = onValueChanged;
  for (const auto& l : listeners)
    if (l) l(value_);
}

float Slider::Normalized() const { return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue); }

void Slider::Awake() {
  GameObject& self = Object();
  self.SetTouchable(true);
  const float h = self.RectHeight();
  if (!self.GetComponent<SpriteRenderer>()) {
    auto& track = self.AddComponent<SpriteRenderer>();
    track.color = theme::TRACK;
    track.cornerRadius = h / 2;
  }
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
  fill_ = &fill;
  handle_ = &handle;
  value_ = Clean(value_);
}

void Slider::Update() {
  const GameObject& self = Object();
  const float width = self.RectWidth();
  const float left = -self.Pivot().x * width;
  const float middle = (0.5f - self.Pivot().y) * self.RectHeight();
  const float x = left + width * Normalized();
  fill_->SetLocalPosition({left, middle, -0.1f});
  fill_->SetRect(x - left, self.RectHeight(), {0, 0.5f});
  handle_->SetLocalPosition({x, middle, -0.2f});
}

void Slider::Track(const Touch& touch) {
  const Vec3 local = Object().WorldToLocal({touch.point.x, touch.point.y, 0});
  const float width = Object().RectWidth();
  if (width <= 0) return;
  const float t = (local.x + Object().Pivot().x * width) / width;
  SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

}  // namespace runtime
