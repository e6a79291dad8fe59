#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/IInterstitial.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/SharedSlot.h"

namespace xol::AdMediator {

// An interstitial unit of the "AdMob" provider, on the mobile ads SDK. The SDK's events may
// arrive on another thread: the fields they touch are each read and written whole, without a lock.
class AdMobInterstitial : public IInterstitial {
 public:
  AdMobInterstitial() = default;
  ~AdMobInterstitial() override;
  AdMobInterstitial(const AdMobInterstitial&) = delete;
  AdMobInterstitial& operator=(const AdMobInterstitial&) = delete;

  void Init(const std::string& adUnitId) override;
  bool IsLoaded() override;
  void RequestAd(std::function<void(IInterstitial*)> fail) override;
  bool ShowIntestitial(std::function<void()> callbackAdClosed) override;
  void Destroy() override;

  // The unit id with all but its last four characters masked, for the log.
  std::string ObfuscatedAdUnit() const;

  SharedSlot<sdk::InterstitialAd> interstitial;
  std::string adUnitId;
  SharedSlot<const std::function<void()>> callbackAdClosed;

 private:
  // The ad being shown, which the adapter no longer holds: kept only so that destroying the
  // adapter can stop its events.
  SharedSlot<sdk::InterstitialAd> _shown;
};

}  // namespace xol::AdMediator
