#include "app/ScreenSetups.h"

#include "ads/AdMediator.h"

namespace {
bool adsEnabled = true;
}

void SetAdsEnabled(bool enabled) { adsEnabled = enabled; }
bool AdsEnabled() { return adsEnabled; }

void AddAdFront(runtime::World& world) {
  if (!adsEnabled) return;
  auto& mediator = world.CreateObject("adMediator").AddComponent<xol::AdMediator::AdMediator>();
  mediator.interstitials = {"turn_end", "leave_game"};
  mediator.rewardedVideos = {"joker"};
  mediator.banner = "game_banner";
}
