#include "app/ScreenSetups.h"

#include "ads/AdMediator.h"

void AddAdFront(runtime::World& world, const Services& services) {
  if (!services.ads) return;
  auto& mediator = world.CreateObject("adMediator").AddComponent<xol::AdMediator::AdMediator>();
  mediator.interstitials = {"turn_end", "leave_game"};
  mediator.rewardedVideos = {"joker"};
  mediator.banner = "game_banner";
}
