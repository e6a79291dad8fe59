/*
 * Puts the ad and statistics objects into a world, configured from the services handed in, and
 * finds the game screen's driver by its object's name; it keeps no state of its own between calls.
 */
#include "app/ScreenSetups.h"

#include "ads/AdMediator.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/GameObject.h"
#include "stats/GlobalPlayerStatsController.h"

void AddAdFront(runtime::World& world, const Services& services) {
  // Returns before the object is created, so without ads the world gets no adMediator from here.
  if (!services.ads) return;
  auto& mediator = world.CreateObject("adMediator").AddComponent<xol::AdMediator::AdMediator>(
      remote::RemoteConfig::Source{services.addresses.remoteConfig, services.preferences.Folder()});
  mediator.interstitials = {"turn_end", "leave_game"};
  mediator.rewardedVideos = {"joker"};
  mediator.banner = "game_banner";
}

void AddStatisticsOwner(runtime::World& world, const Services& services) {
  world.CreateObject("GlobalPlayerStatsController").AddComponent<GlobalPlayerStatsController>().serverUrl =
      services.addresses.leaderboard;
}

GameController* GameDriver(const runtime::World& world) {
  const runtime::GameObject* object = world.Find(GAME_DRIVER_OBJECT);
  // Null has two causes, no object of that name or one without a GameController, so callers must
  // check the result.
  return object ? object->GetComponent<GameController>() : nullptr;
}
