#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/IRewardedVideo.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/SharedSlot.h"

namespace xol::AdMediator {

// A rewarded-video unit of the "AdMob" provider, on the mobile ads SDK. The SDK's events may
// arrive on another thread: the fields they touch are each read and written whole, without a lock.
class AdMobRewarded : public IRewardedVideo {
 public:
  AdMobRewarded() = default;
  ~AdMobRewarded() override;
  AdMobRewarded(const AdMobRewarded&) = delete;
  AdMobRewarded& operator=(const AdMobRewarded&) = delete;

  void Init(const std::string& adUnitId) override;
  bool IsLoaded() override;
  void RequestAd(std::function<void(IRewardedVideo*)> fail) override;
  bool ShowRewardedVideo(std::function<void()> rewardCallback) override;

  // The unit id with all but its last four characters masked, for the log.
  std::string ObfuscatedAdUnit() const;

  std::string adUnitId;
  SharedSlot<const std::function<void()>> callbackReward;
  SharedSlot<sdk::RewardedAd> rewardedAd;
};

}  // namespace xol::AdMediator
