#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ads/IBanner.h"
#include "ads/MediationStack.h"

namespace xol::AdMediator {

// The one banner slot: loads its units one after the other until one succeeds and keeps showing
// the first one that showed. It exists, empty, before any ad configuration has arrived. Made with
// std::make_shared: a load chain that an ad network moves on later holds it only weakly.
class BannerMediator : public std::enable_shared_from_this<BannerMediator> {
 public:
  // In the order of the slot's units: the first is asked first.
  std::vector<std::unique_ptr<IBanner>> _banners;
  IBanner* currentShownBanner = nullptr;

  // Appends an AdMob banner at the top of the screen for each AdMob unit of the stack.
  void Init(const MediationStack& stack);
  void RequestAd();
  bool ShowBanner();
  void HideBanner();
  void DestroyBanner();

 private:
  // Each failure moves the chain on to the next unit, on whatever thread reported it.
  void RequestFrom(size_t position);
};

}  // namespace xol::AdMediator
