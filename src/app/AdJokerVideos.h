#pragma once

#include "play/GetJokerButtonController.h"
#include "runtime/Component.h"

// The joker button's videos from the ad front's rewarded-video slot 0, for as long as the object
// it sits on lives.
class AdJokerVideos : public runtime::Component, public JokerVideoSource {
 public:
  static constexpr int JOKER_VIDEO_SLOT = 0;
  bool IsRewardedVideoLoaded() override;
  void FetchAsyncRewardedVideo() override;
};
