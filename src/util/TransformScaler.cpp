/*
 * Scales a panel's x and y between 0 and 1 over time, one step per frame. Each new scaling stops
 * the one before, so two never pull at the same panel.
 */
#include "util/TransformScaler.h"

#include <algorithm>

#include "runtime/GameObject.h"
#include "runtime/World.h"

void TransformScaler::Update() {
  if (!_state) _state.emplace(maximize, [this] { Maximize(); }, [this] { Minimize(); });
  _state->SetState(maximize);
}

void TransformScaler::Maximize() { ScaleTo({1, 1, Object().LocalScale().z}, maximizeDuation); }

void TransformScaler::Minimize() { ScaleTo({0, 0, Object().LocalScale().z}, minimizeDuation); }

void TransformScaler::ScaleTo(runtime::Vec3 scale, float duration) {
  scaling_.Stop();
  scaling_ = StartRoutine("ScaleTo", Scaling(scale, duration));
}

runtime::Routine TransformScaler::Scaling(runtime::Vec3 scale, float duration) {
  runtime::GameObject& panel = Object();
  const double startTime = GetWorld().Time().time;
  const runtime::Vec3 start = panel.LocalScale();
  // A duration of zero or less sets the target at once and keeps the division below from a zero
  // divisor.
  if (duration <= 0) {
    panel.SetLocalScale(scale);
    co_return;
  }
  while (true) {
    const double elapsed = GetWorld().Time().time - startTime;
    // Sets the exact target: with 0.33 s, 0.2 s gives a factor near 0.61 and 0.34 s ends here.
    if (elapsed >= duration) {
      panel.SetLocalScale(scale);
      co_return;
    }
    const float f = std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f);
    panel.SetLocalScale(runtime::Lerp(start, scale, f));
    co_await runtime::NextFrame();
  }
}
