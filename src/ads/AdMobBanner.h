#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ads/IBanner.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/SharedSlot.h"

namespace xol::AdMediator {

// A banner unit of the "AdMob" provider, on the mobile ads SDK. The SDK's events may arrive on
// another thread: the fields they touch are each read and written whole, without a lock.
class AdMobBanner : public IBanner {
 public:
  AdMobBanner() = default;
  ~AdMobBanner() override;
  AdMobBanner(const AdMobBanner&) = delete;
  AdMobBanner& operator=(const AdMobBanner&) = delete;

  void Init(const std::string& adUnitId, BannerPosition position) override;
  void load(std::function<void()> failedCallback) override;
  bool Show() override;
  void Hide() override;
  void Destroy() override;

  // The unit id with all but its last four characters masked, for the log.
  std::string ObfuscatedAdUnit() const;

  SharedSlot<sdk::BannerView> adMobBannerView;
  SharedSlot<const std::function<void()>> failCallback;
  std::atomic<bool> loaded{false};
  std::string adUnitId;
  BannerPosition position = BannerPosition::TOP;

 private:
  void HandleFailedToLoad(const sdk::AdError& error);
  void HandleLoaded();
};

}  // namespace xol::AdMediator
