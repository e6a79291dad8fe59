#include "util/AnimatedScaler.h"

#include "runtime/GameObject.h"

void AnimatedScaler::Show() { AnimateTo({1, 1, 1}); }

void AnimatedScaler::Hide() { AnimateTo(hideScale); }

void AnimatedScaler::AnimateTo(runtime::Vec3 scale) {
  if (animation_) animation_->Kill();
  animation_ = runtime::ScaleTo(Object(), scale, animTime);
}
