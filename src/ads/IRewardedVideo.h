#pragma once

#include <functional>
#include <string>

namespace xol::AdMediator {

// One rewarded-video unit of an ad network, as the rewarded-video mediator drives it.
class IRewardedVideo {
 public:
  virtual ~IRewardedVideo() = default;
  // Remembers the unit id; nothing is loaded.
  virtual void Init(const std::string& adUnitId) = 0;
  // An ad is loaded and can be shown now.
  virtual bool IsLoaded() = 0;
  // Starts loading unless an ad is already loaded (then fail is never called). fail gets this
  // adapter at most once: when this load fails, or later when the loaded ad fails to show. It may
  // be called on an ad network thread.
  virtual void RequestAd(std::function<void(IRewardedVideo*)> fail) = 0;
  // False when no ad is loaded. Otherwise starts showing; rewardCallback is called at most once,
  // when the user has earned the reward of this show, possibly on another thread.
  virtual bool ShowRewardedVideo(std::function<void()> rewardCallback) = 0;
};

}  // namespace xol::AdMediator
