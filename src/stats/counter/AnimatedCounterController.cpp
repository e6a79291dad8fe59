/*
 * Shows an integer on a row of digit wheels and can build such a row from code. A routine started
 * in Awake compares targetValue with the value last handed out and, when they differ, gives each
 * wheel its digit; the wheels then roll in their own Update. AnimateDeltaScore stands apart from
 * this: it flies a copied label to the counter and leaves the counter's value alone.
 */
#include "stats/counter/AnimatedCounterController.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "stats/counter/DigitAnimator.h"

using runtime::GameObject;
using runtime::TextLabel;
using runtime::Vec3;

namespace {
constexpr float CHECK_SECONDS = 0.33f;
}  // namespace

void AnimatedCounterController::Awake() {
  _currentValue = targetValue;
  // Hierarchy order runs left to right; the units wheel is the rightmost.
  _digitAnimators = Object().GetComponentsInChildren<DigitAnimator>(true);
  std::reverse(_digitAnimators.begin(), _digitAnimators.end());
  StartRoutine("CheckTarget", CheckTarget());
}

runtime::Routine AnimatedCounterController::CheckTarget() {
  while (true) {
    // Changes between two checks merge: a target going from 10 to 20 to 30 within one wait is
    // handed out once, as 30.
    if (targetValue != _currentValue) {
      ShowOnWheels(targetValue);
      _currentValue = targetValue;
    }
    co_await runtime::WaitSeconds(CHECK_SECONDS);
  }
}

// The sign is dropped. Widening to long long first matters because the magnitude of the smallest
// int does not fit in an int.
void AnimatedCounterController::ShowOnWheels(int value) {
  // Leading wheels get zeros; digits beyond the last wheel are not shown.
  const std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
  // Wheel 0 takes the last character. On five wheels 407 is handed out as 7, 0, 4, 0, 0 from the
  // units up; on three wheels 12345 reads 345.
  for (size_t i = 0; i < _digitAnimators.size(); ++i)
    _digitAnimators[i]->targetValue = i < digits.size() ? digits[digits.size() - 1 - i] - '0' : 0;
}

runtime::SequencePtr AnimatedCounterController::AnimateDeltaScore(int value, runtime::Vec2 startPosition) {
  auto sequence = runtime::NewSequence(GetWorld());
  // Without a template the caller still gets a valid, empty sequence to work with.
  if (!deltaScoreTemplate) return sequence;

  // Made without a parent, so that CopyTextObject gives it the template's layer.
  TextLabel& text = CopyTextObject(*deltaScoreTemplate, deltaScoreTemplate->Object().Name(), nullptr);
  text.SetText("+" + std::to_string(value));
  GameObject& flying = text.Object();
  const float depth = deltaScoreTemplate->Object().Position().z;
  flying.SetPosition({startPosition.x, startPosition.y, depth});
  flying.SetParent(&Object(), true);

  // The text keeps its depth on the way, so it stays in front of what it flies over.
  const Vec3 target = Object().Position();
  // Move and scale both start at 0 and last equally long, so they run together; the appended
  // callback comes after them.
  sequence->Insert(0, runtime::MoveTo(flying, {target.x, target.y, depth}, animationSeconds));
  sequence->Insert(0, runtime::ScaleTo(flying, endScale, animationSeconds));
  sequence->SetLink(flying);
  // The callback holds the copy weakly, because the object may already be gone when the flight
  // ends.
  std::weak_ptr<GameObject> alive = flying.weak_from_this();
  sequence->AppendCallback([alive] {
    if (auto o = alive.lock()) o->GetWorld().Destroy(*o);
  });
  return sequence;
}

AnimatedCounterController& MakeAnimatedCounter(GameObject& parent, int wheels, const CounterLook& look) {
  runtime::World& world = parent.GetWorld();
  AnimatedCounterController* counter = nullptr;
  // Built as one piece so the counter finds its wheels, and each wheel its label, when they wake.
  world.Build([&] {
    const int count = std::max(wheels, 1);
    GameObject& root = world.CreateObject("Counter", &parent);
    root.SetRect(look.digitWidth * static_cast<float>(count), look.labelHeight);
    for (int w = 0; w < count; ++w) {
      GameObject& wheel = world.CreateObject("Wheel-" + std::to_string(w), &root);
      // Centres the row on the root. With a digit width of 28, three wheels sit at -28, 0 and 28,
      // and four at -42, -14, 14 and 42.
      wheel.SetLocalPosition({(static_cast<float>(w) - static_cast<float>(count - 1) / 2) * look.digitWidth, 0, 0});
      wheel.SetRect(look.digitWidth, look.labelHeight);
      if (look.windowColor.a > 0) wheel.AddComponent<runtime::SpriteRenderer>().color = look.windowColor;

      GameObject& digit = world.CreateObject("Digit", &wheel);
      digit.SetRect(look.digitWidth, look.labelHeight);
      // Slightly in front of the window's background.
      digit.SetLocalPosition({0, 0, -0.01f});
      auto& label = digit.AddComponent<TextLabel>();
      label.fontSize = look.fontSize;
      label.color = look.digitColor;
      label.wrap = false;
      // Set on this one label, the clipping reaches the wheel's other nine, since CopyTextObject
      // copies it too.
      label.clipTo = &wheel;
      wheel.AddComponent<DigitAnimator>();
    }
    counter = &root.AddComponent<AnimatedCounterController>();
  });
  return *counter;
}
