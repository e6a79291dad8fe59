#pragma once

#include <array>
#include <string>

#include "runtime/Component.h"
#include "runtime/Tween.h"

namespace runtime {
class GameObject;
class TextLabel;
}  // namespace runtime

// One wheel of the rolling counter: a strip of ten digit labels seen through the wheel's window
// (the wheel's own rectangle), rolled forward to the digit it is given.
class DigitAnimator : public runtime::Component {
 public:
  float animationDuration = 1;
  int targetValue = 0;
  int _currentValue = 0;
  // Element i sits i label heights above the window when a roll begins.
  std::array<runtime::TextLabel*, 10> _elements{};
  bool animating = false;

  // Rolls forward from one digit to the other, through 9 → 0 when the new digit is smaller.
  void Animate(int from, int to);

  // The height of one digit label: the step between two elements of the strip.
  float LabelHeight() const { return labelHeight_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  float labelHeight_ = 0;
  runtime::TweenPtr roll_;
};

// A new object carrying a copy of the label and of its object's rectangle, scale and opacity; the
// runtime has no general object copy, and a label is all the counter ever copies.
runtime::TextLabel& CopyTextObject(const runtime::TextLabel& original, std::string name, runtime::GameObject* parent);
