#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "ads/IRewardedVideo.h"
#include "ads/MediationStack.h"

namespace xol::AdMediator {

// One rewarded-video slot: loads its units one after the other until one succeeds and shows the
// first loaded one. Made with std::make_shared: a load chain that an ad network moves on later
// holds it only weakly.
class RewardedMediator : public std::enable_shared_from_this<RewardedMediator> {
 public:
  // In the order of the slot's units; filled once by Init.
  std::vector<std::unique_ptr<IRewardedVideo>> _rewards;

  void Init(const MediationStack& stack);
  // Each call starts a chain of its own at the first unit; a loaded unit ends it.
  void RequestAd();
  bool IsLoaded();
  bool ShowRewardedVideo(std::function<void()> callbackReward);

 private:
  // Runs on whatever thread reported the failure that moved the chain on.
  void RequestFrom(size_t position);
};

// The reward of one show, as the mediator and the adapter get it: at its first call it hands
// rewardCallback to the main thread, later calls only log. Callable from any thread.
std::function<void()> GuardedReward(std::function<void()> rewardCallback);

}  // namespace xol::AdMediator
