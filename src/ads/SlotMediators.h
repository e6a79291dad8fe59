#pragma once

#include <functional>

namespace xol::AdMediator {

// The mediator of one interstitial slot, as the front routes to it.
class InterstitialMediator {
 public:
  virtual ~InterstitialMediator() = default;
  virtual void RequestAd() = 0;
  // True when an interstitial is being shown; callbackAdClosed runs once it is closed.
  virtual bool ShowInterstitial(bool force, std::function<void()> callbackAdClosed) = 0;
  virtual void ResetShowTime() = 0;
};

// The mediator of one rewarded-video slot, as the front routes to it.
class RewardedMediator {
 public:
  virtual ~RewardedMediator() = default;
  virtual void RequestAd() = 0;
  virtual bool IsLoaded() = 0;
  // True when a video is being shown; callbackReward runs at most once, when it was earned.
  virtual bool ShowRewardedVideo(std::function<void()> callbackReward) = 0;
};

}  // namespace xol::AdMediator
