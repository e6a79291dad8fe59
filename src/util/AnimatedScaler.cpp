#include "util/AnimatedScaler.h"

#include "runtime/GameObject.h"

void AnimatedScaler::Show() {
  shown_ = true;
  AnimateTo({1, 1, 1});
}

void AnimatedScaler::Hide() {
  shown_ = false;
  AnimateTo(hideScale);
}

void AnimatedScaler::AnimateTo(runtime::Vec3 scale) {
  if (animation_) animation_->Kill();
  animation_.reset();
  // No time, no motion: the panel is at its size in the frame it is asked for.
  if (animTime <= 0) {
    Object().SetLocalScale(scale);
    return;
  }
  animation_ = runtime::ScaleTo(Object(), scale, animTime);
}
