#include "ads/BannerMediator.h"

#include "ads/AdMobBanner.h"
#include "ads/Dispatcher.h"
#include "runtime/Log.h"

namespace xol::AdMediator {

using runtime::Log;

void BannerMediator::Init(const MediationStack& stack) {
  for (const AdUnit& unit : stack.adUnits) {
    if (unit.provider != "AdMob") continue;
    auto banner = std::make_unique<AdMobBanner>();
    banner->Init(unit.adUnitId, BannerPosition::TOP);
    _banners.push_back(std::move(banner));
  }
}

void BannerMediator::RequestAd() { RequestFrom(0); }

void BannerMediator::RequestFrom(size_t position) {
  Log::Info("Request banners");
  if (position >= _banners.size()) return;
  // A failure is reported on the network's thread; the next unit is asked on the main thread,
  // since asking makes and hides a banner view, which the game draws.
  _banners[position]->load([self = weak_from_this(), position] {
    Dispatcher::RunOnMainThread([self, position] {
      if (const auto mediator = self.lock()) mediator->RequestFrom(position + 1);
    });
  });
}

bool BannerMediator::ShowBanner() {
  // Once a banner has shown, the same one comes back; the slot never switches units by itself.
  if (currentShownBanner) {
    currentShownBanner->Show();
    return true;
  }
  Log::Info("Show banner");
  for (const auto& banner : _banners)
    if (banner->Show()) {
      currentShownBanner = banner.get();
      return true;
    }
  Log::Warning("Show banner failed: No banners loaded");
  return false;
}

void BannerMediator::HideBanner() {
  if (!currentShownBanner) return;
  Log::Info("Hide banner");
  currentShownBanner->Hide();
}

void BannerMediator::DestroyBanner() {
  Log::Info("Hide banner");
  for (const auto& banner : _banners) banner->Destroy();
  currentShownBanner = nullptr;
}

}  // namespace xol::AdMediator
