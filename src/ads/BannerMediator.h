#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ads/IBanner.h"

namespace xol::AdMediator {

// The one banner slot: loads its units one after the other until one succeeds and keeps showing
// the first one that showed. It exists, empty, before any ad configuration has arrived.
class BannerMediator {
 public:
  // In the order of the slot's units: the first is asked first.
  std::vector<std::unique_ptr<IBanner>> _banners;
  IBanner* currentShownBanner = nullptr;

  void RequestAd();
  bool ShowBanner();
  void HideBanner();
  void DestroyBanner();

 private:
  // Each failure moves the chain on to the next unit.
  void RequestFrom(size_t position);
};

}  // namespace xol::AdMediator
