/*
 * Keeps a reward button folded or open by its height. A routine started in Start runs for as long
 * as the component does, twice a second checking show and the video source, requesting a video
 * when none is ready and handing the wanted height to ScaleHeightTo. Withdraw clears show, so
 * later passes leave the button folded.
 */
#include "play/GetJokerButtonController.h"

#include "i18n/TextTable.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

namespace {

constexpr float CHECK_SECONDS = 0.5f;
constexpr float REQUEST_INTERVAL_SECONDS = 60;

class NoVideos : public JokerVideoSource {
 public:
  bool IsRewardedVideoLoaded() override { return false; }
  void FetchAsyncRewardedVideo() override {}
};

}  // namespace

// Started on the first frame, so that a source and a dialog given right after creation are used.
void GetJokerButtonController::Start() { StartRoutine("CheckJockerAvailability", CheckJockerAvailability()); }

JokerVideoSource& GetJokerButtonController::Videos() {
  static NoVideos none;
  return videoSource ? *videoSource : none;
}

runtime::Routine GetJokerButtonController::CheckJockerAvailability() {
  while (true) {
    if (!show) {
      ScaleHeightTo(0);
    } else {
      if (label) label->SetText(I18n::GetI18nString("get_joker"));
      const float now = static_cast<float>(GetWorld().Time().time);
      // With the initial -1000, a first check at time 0 gives 1000 > 60 and requests; afterwards
      // more than 60 seconds must pass.
      if (now - _rewardedVideoRequestedTime > REQUEST_INTERVAL_SECONDS && !Videos().IsRewardedVideoLoaded()) {
        _rewardedVideoRequestedTime = now;
        Videos().FetchAsyncRewardedVideo();
      }
      ScaleHeightTo(Videos().IsRewardedVideoLoaded() ? 1.0f : 0.0f);
    }
    co_await runtime::WaitSeconds(CHECK_SECONDS);
  }
}

void GetJokerButtonController::ScaleHeightTo(float height) {
  const runtime::Vec3 scale = Object().LocalScale();
  const bool moving = scaling_ && scaling_->IsPlaying();
  // Twice a second the answer is usually the same: then there is nothing to animate.
  if (!moving && scale.y == height) return;
  // A running tween would carry on towards its old height.
  if (scaling_) scaling_->Kill();
  if (scaleSeconds <= 0) {
    scaling_.reset();
    Object().SetLocalScale({scale.x, height, scale.z});
    return;
  }
  scaling_ = runtime::ScaleTo(Object(), {scale.x, height, scale.z}, scaleSeconds);
}

void GetJokerButtonController::Withdraw() {
  show = false;
  if (scaling_) scaling_->Kill();
  scaling_.reset();
  const runtime::Vec3 scale = Object().LocalScale();
  Object().SetLocalScale({scale.x, 0, scale.z});
}

void GetJokerButtonController::GetJoker() {
  if (!show) return;
  // Readiness is asked again because the last check may be half a second old; calling an empty
  // std::function would throw.
  if (Videos().IsRewardedVideoLoaded() && onShowRewardDialog) onShowRewardDialog();
}
