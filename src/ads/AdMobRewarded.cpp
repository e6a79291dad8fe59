#include "ads/AdMobRewarded.h"

#include <exception>

#include "runtime/Log.h"
#include "util/StringExtensions.h"

namespace xol::AdMediator {

using runtime::Log;

namespace {

using FailSlot = SharedSlot<const std::function<void(IRewardedVideo*)>>;

// Empties slot only if it still holds ad: a newer request's ad stays.
void DropIfHeld(SharedSlot<sdk::RewardedAd>& slot, const sdk::RewardedAd* ad) {
  slot.ResetIfHeld(ad);
}

// The mediator's callbacks run inside the SDK's event delivery; a fault there must not end it.
template <typename F>
void Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    Log::Error(std::string("AdMob rewarded video event failed: ") + e.what());
  } catch (...) {
    Log::Error("AdMob rewarded video event failed: unknown error");
  }
}

}  // namespace

AdMobRewarded::~AdMobRewarded() {
  // No event of its ad may reach this adapter once it is gone.
  if (auto ad = rewardedAd.exchange(nullptr)) ad->Destroy();
}

std::string AdMobRewarded::ObfuscatedAdUnit() const { return core::StringExtensions::Obfuscate(adUnitId, 0, 4); }

void AdMobRewarded::Init(const std::string& unitId) { adUnitId = unitId; }

bool AdMobRewarded::IsLoaded() {
  auto ad = rewardedAd.load();
  return ad && ad->IsLoaded();
}

void AdMobRewarded::RequestAd(std::function<void(IRewardedVideo*)> fail) {
  if (IsLoaded()) {
    Log::Info("AdMob rewarded video already loaded. Skip request: " + ObfuscatedAdUnit());
    return;
  }
  auto ad = sdk::RewardedAd::Create(adUnitId);
  // Bound to this request; it stays attached after the load so that a failed show still reaches it.
  auto requestFail = std::make_shared<FailSlot>(
      fail ? std::make_shared<const std::function<void(IRewardedVideo*)>>(std::move(fail)) : nullptr);
  std::weak_ptr<sdk::RewardedAd> weakAd = ad;
  sdk::RewardedAd* const raw = ad.get();

  auto failed = [this, raw, requestFail](const sdk::AdError& error) {
    Guarded([&] {
      Log::Info("AdMob failed to load rewarded video: " + ObfuscatedAdUnit() + " " + error.GetMessage());
      if (auto callback = requestFail->exchange(nullptr); callback && *callback) (*callback)(this);
    });
    DropIfHeld(rewardedAd, raw);
  };
  ad->OnAdLoaded += [this, weakAd] {
    std::string mediationClass;
    if (auto self = weakAd.lock()) mediationClass = self->GetResponseInfo().MediationAdapterClassName();
    Log::Info("AdMob rewarded video loaded: " + ObfuscatedAdUnit() + ". Mediation class: " + mediationClass);
  };
  ad->OnAdFailedToLoad += failed;
  ad->OnAdFailedToShow += failed;
  ad->OnUserEarnedReward += [this](const sdk::Reward&) {
    Guarded([&] {
      Log::Info("AdMob ad rewarded: " + ObfuscatedAdUnit());
      if (auto callback = callbackReward.exchange(nullptr); callback && *callback) (*callback)();
    });
  };
  ad->OnAdClosed += [this, raw] {
    Log::Info("AdMob ad closed: " + ObfuscatedAdUnit());
    DropIfHeld(rewardedAd, raw);
  };

  Log::Info("AdMob request rewarded video: " + ObfuscatedAdUnit());
  ad->LoadAd(sdk::AdRequest{});
  // Held after the load starts. A failure already reported (no network at all) leaves it unloaded.
  rewardedAd = ad;
}

bool AdMobRewarded::ShowRewardedVideo(std::function<void()> reward) {
  auto ad = rewardedAd.load();
  if (!ad || !ad->IsLoaded()) {
    Log::Info("AdMob rewarded video not loaded: " + ObfuscatedAdUnit());
    return false;
  }
  Log::Info("AdMob show rewarded video: " + ObfuscatedAdUnit());
  callbackReward = reward ? std::make_shared<const std::function<void()>>(std::move(reward)) : nullptr;
  ad->Show();
  return true;
}

}  // namespace xol::AdMediator
