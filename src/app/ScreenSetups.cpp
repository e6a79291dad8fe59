/*
 * Ties each screen number to the function that builds that screen, and keeps one process-wide
 * switch that decides whether a screen gets an ad mediator. AddAdFront reads the switch when
 * called, so a later change leaves existing mediators as they are.
 */
#include "app/ScreenSetups.h"

#include "ads/AdMediator.h"
#include "app/ScreenNumbers.h"

void RegisterScreens(runtime::World& world) {
  runtime::Screens& s = world.GetScreens();
  s.Register(screens::GALLERY, SetUpGallery);
  s.Register(screens::MAIN_MENU, SetUpMainMenu);
  s.Register(screens::GAME, SetUpGame);
  s.Register(screens::CONFIGURATION, SetUpConfiguration);
  s.Register(screens::STATISTICS, SetUpStatistics);
  s.Register(screens::SETTINGS, SetUpSettings);
  s.Register(screens::RULES, SetUpRules);
}

int FirstScreen(runtime::World&) { return screens::MAIN_MENU; }

namespace {
bool adsEnabled = true;
}

void SetAdsEnabled(bool enabled) { adsEnabled = enabled; }
bool AdsEnabled() { return adsEnabled; }

void AddAdFront(runtime::World& world) {
  if (!adsEnabled) return;
  auto& mediator = world.CreateObject("adMediator").AddComponent<xol::AdMediator::AdMediator>();
  // Slots are addressed by position, so a new one belongs at the end: put in front, it would turn
  // slot 0 into something else.
  mediator.interstitials = {"turn_end", "leave_game"};
  mediator.rewardedVideos = {"joker"};
  mediator.banner = "game_banner";
}
