#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

// Shows and hides its panel by animating the panel's scale.
class AnimatedScaler : public runtime::Component {
 public:
  float animTime = 0.25f;
  runtime::Vec3 hideScale{0, 0, 0};

  void Show();
  void Hide();
  // Asked to show (the last call was Show), whether or not the grow-in has ended.
  bool Shown() const { return shown_; }

 private:
  void AnimateTo(runtime::Vec3 scale);
  // The running show or hide: a new one replaces it so the two never pull against each other.
  runtime::TweenPtr animation_;
  bool shown_ = false;
};
