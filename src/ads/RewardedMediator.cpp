/*
 * Runs the load chain of a rewarded-video slot and provides the once-only wrapper for a reward.
 * RequestAd asks the first unit and a reported failure asks the next, while IsLoaded and
 * ShowRewardedVideo take the first unit that answers true. A guarded reward goes through
 * Dispatcher, so it runs in a later update on the main thread.
 */
#include "ads/RewardedMediator.h"

#include <atomic>
#include <cstdint>
#include <exception>

#include "ads/AdMobRewarded.h"
#include "ads/Dispatcher.h"
#include "runtime/Log.h"

namespace xol::AdMediator {

using runtime::Log;

namespace {

struct RewardGuard {
  std::atomic<int32_t> used{0};
  std::function<void()> rewardCallback;

  void Reward() {
    // Two reports racing each other: only one sees 0.
    if (used.exchange(1) != 0) {
      Log::Info("Already rewarded, skip doubled reward");
      return;
    }
    // Only queueing happens here, so the handlers below see a failure to copy or queue the
    // callback; what the callback itself throws is caught in Dispatcher::Update.
    try {
      Dispatcher::RunOnMainThread(rewardCallback);
    } catch (const std::exception& e) {
      Log::Error("Exception thrown while executing reward callback");
      Log::Error(e.what());
    } catch (...) {
      Log::Error("Exception thrown while executing reward callback");
    }
  }
};

}  // namespace

std::function<void()> GuardedReward(std::function<void()> rewardCallback) {
  auto guard = std::make_shared<RewardGuard>();
  guard->rewardCallback = std::move(rewardCallback);
  // Copies of the returned function share one guard, so the reward counts once across them.
  return [guard] { guard->Reward(); };
}

void RewardedMediator::Init(const MediationStack& stack) {
  for (const AdUnit& unit : stack.adUnits) {
    if (unit.provider != "AdMob") continue;
    auto rewarded = std::make_unique<AdMobRewarded>();
    rewarded->Init(unit.adUnitId);
    _rewards.push_back(std::move(rewarded));
  }
}

void RewardedMediator::RequestAd() { RequestFrom(0); }

void RewardedMediator::RequestFrom(size_t position) {
  // With two units, a failure of position 1 asks for position 2, which ends the chain without a
  // report.
  if (position >= _rewards.size()) return;
  _rewards[position]->RequestAd([self = weak_from_this(), position](IRewardedVideo*) {
    if (const auto mediator = self.lock()) mediator->RequestFrom(position + 1);
  });
}

bool RewardedMediator::IsLoaded() {
  for (const auto& rewarded : _rewards)
    if (rewarded->IsLoaded()) return true;
  return false;
}

bool RewardedMediator::ShowRewardedVideo(std::function<void()> callbackReward) {
  for (const auto& rewarded : _rewards)
    if (rewarded->ShowRewardedVideo(callbackReward)) return true;
  return false;
}

}  // namespace xol::AdMediator
