#pragma once

#include <functional>
#include <vector>

#include "runtime/Component.h"

namespace runtime {

class GameObject;

// A horizontal slider on its object's rectangle: the track, a fill up to the value and a handle,
// as child objects it makes. Dragging or tapping along the track sets the value. The rectangle's
// height at the start is the track's; on an upright window the handle grows to a finger's size
// and the rectangle with it, so the whole handle takes touches.
class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  std::vector<std::function<void(float)>> onValueChanged;

  float Value() const { return value_; }
  // Clamped to the range (and rounded for whole numbers); reports a change to onValueChanged.
  void SetValue(float value);
  // The same without reporting, for setting up a screen.
  void SetValueWithoutNotify(float value);
  float Normalized() const;

  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const Touch& touch) override { Track(touch); }
  void OnTouchMove(const Touch& touch) override { Track(touch); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Track(const Touch& touch);
  float Clean(float value) const;
  float HandleSize() const;
  float value_ = 0;
  float trackHeight_ = 0;
  GameObject* track_ = nullptr;
  GameObject* fill_ = nullptr;
  GameObject* handle_ = nullptr;
};

}  // namespace runtime
