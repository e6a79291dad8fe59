#pragma once

#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"
#include "runtime/Tween.h"

namespace runtime {
class GameObject;
class TextLabel;
}  // namespace runtime

class DigitAnimator;

// A score shown on a row of digit wheels. Other parts of the game write targetValue at any time;
// the counter hands its digits to the wheels within a third of a second.
class AnimatedCounterController : public runtime::Component {
 public:
  int targetValue = 0;
  // Copied for each flight of points; the template itself is never shown by the counter.
  runtime::TextLabel* deltaScoreTemplate = nullptr;
  float animationSeconds = 1;
  runtime::Vec3 endScale{1, 1, 1};
  int _currentValue = 0;
  // Units first.
  std::vector<DigitAnimator*> _digitAnimators;

  // Flies "+value" from startPosition to the counter; the copy is gone when the sequence ends.
  runtime::SequencePtr AnimateDeltaScore(int value, runtime::Vec2 startPosition);

 protected:
  void Awake() override;

 private:
  runtime::Routine CheckTarget();
  void ShowOnWheels(int value);
};

// The look of a counter made by MakeAnimatedCounter.
struct CounterLook {
  float labelHeight = 40;
  float digitWidth = 28;
  float fontSize = 32;
  runtime::Color digitColor{1, 1, 1, 1};
  // Behind each wheel's window; a fully transparent colour draws nothing there.
  runtime::Color windowColor{0, 0, 0, 0};
};

// A counter of that many wheels, laid out left to right and centred on its object, as a child of
// parent. Each wheel's strip is clipped to the wheel's window.
AnimatedCounterController& MakeAnimatedCounter(runtime::GameObject& parent, int wheels, const CounterLook& look = {});
