/*
 * Fills one slot with AdMob units and throttles it by two independent timers, one for load passes
 * and one for shows, both measured against the same interval. A load pass asks all units at once,
 * while a show walks them in order and stops at the first that accepts. Init has to come first,
 * since it sets the interval and builds the units.
 */
#include "ads/InterstitialMediator.h"

#include "ads/AdMobInterstitial.h"
#include "runtime/Log.h"

namespace xol::AdMediator {

using runtime::Log;

float InterstitialMediator::FrameClock() const { return clock ? static_cast<float>(clock()) : 0.0f; }

void InterstitialMediator::Init(const MediationStack& stack, std::string slotName) {
  name = std::move(slotName);
  lastLoadedTime = FrameClock();
  lastShownTime = lastLoadedTime;
  interval = stack.intervalSeconds;
  for (const AdUnit& unit : stack.adUnits) {
    if (unit.provider != "AdMob") continue;
    auto interstitial = std::make_unique<AdMobInterstitial>();
    interstitial->Init(unit.adUnitId);
    _interstitials.push_back(std::move(interstitial));
  }
}

void InterstitialMediator::RequestAd() {
  const float now = FrameClock();
  if (now - lastLoadedTime < interval) {
    Log::Info(name + ": Skip loading interstitial because of short interval");
    return;
  }
  Log::Info(name + ": loading insteristial(s)");
  // Stamped before any outcome is known, so a pass whose units all fail still holds off the next
  // one for the full interval.
  lastLoadedTime = now;
  // A failed unit is asked again at the next pass; nothing here is touched from the ad network's thread.
  for (const auto& interstitial : _interstitials) interstitial->RequestAd([](IInterstitial*) {});
}

bool InterstitialMediator::ShowInterstitial(bool force, std::function<void()> callbackAdClosed) {
  const float now = FrameClock();
  // With an interval of 30 and a last show at 100, a call at 129 is refused and one at 130 goes
  // on.
  if (!force && now - lastShownTime < interval) {
    Log::Info(name + ": Skip show interstitial because of short interval");
    return false;
  }
  for (const auto& interstitial : _interstitials) {
    // The callback is copied, not moved, because a unit without an ad answers false and the next
    // one needs it.
    if (!interstitial->ShowIntestitial(callbackAdClosed)) continue;
    Log::Info(name + ": show interstitial");
    lastShownTime = now;
    return true;
  }
  return false;
}

void InterstitialMediator::ResetShowTime() { lastShownTime = FrameClock(); }

void InterstitialMediator::Destroy() {
  for (const auto& interstitial : _interstitials) interstitial->Destroy();
}

}  // namespace xol::AdMediator
