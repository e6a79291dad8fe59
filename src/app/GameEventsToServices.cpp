/*
 * Builds a table of callbacks that turns game events into static ad calls and statistics updates.
 * The ad callbacks hold no state of their own; only the game-end one touches the preference store,
 * where it loads the player's record, changes it and writes it back before hiding the banner.
 */
#include "app/GameEventsToServices.h"

#include <cstdint>
#include <utility>

#include "ads/AdMediator.h"
#include "stats/GlobalPlayerStatsController.h"

namespace {
using Ads = xol::AdMediator::AdMediator;
constexpr int TURN_END_INTERSTITIAL = 0, LEAVE_INTERSTITIAL = 1, JOKER_VIDEO = 0;

void CountGame(runtime::PreferenceStore& prefs, const GameResult& result) {
  PlayerStats record =
      GlobalPlayerStatsController::GetPlayerStats(prefs).value_or(GlobalPlayerStatsController::DefaultPlayerStatsGenerator());
  record.gamesStarted += 1;
  record.scorePoints += static_cast<int64_t>(result.playerScore);
  // Seat 0 is the human player, so a winner of 2 counts as a loss; each call raises gamesStarted
  // and exactly one of gamesLost or gamesWon.
  if (result.winner != 0) {
    record.gamesLost += 1;
  } else {
    record.gamesWon += 1;
  }
  GlobalPlayerStatsController::SaveStats(prefs, record);
}
}  // namespace

GameEvents AdsAndStatisticsEvents(runtime::PreferenceStore& prefs) {
  GameEvents events;
  events.tableOpened = [] {
    Ads::LoadBanner();
    Ads::ResetShowTime();
  };
  events.turnPassed = [] {
    Ads::HideBanner();
    Ads::ShowInterstitial(TURN_END_INTERSTITIAL, false, nullptr);
  };
  events.roundEnded = [] { Ads::FetchAsyncInterstitials(); };
  events.humanTurnStarted = [] { Ads::ShowBanner(); };
  // The store is captured by reference, so it must outlive the returned events.
  events.gameEnded = [&prefs](const GameResult& result) {
    CountGame(prefs, result);
    Ads::HideBanner();
  };
  events.tableCovered = [] { Ads::HideBanner(); };
  events.tableClosed = [] { Ads::DestroyBanner(); };
  // The result of ShowInterstitial goes back to whoever raised the event.
  events.leaving = [](std::function<void()> done) { return Ads::ShowInterstitial(LEAVE_INTERSTITIAL, false, std::move(done)); };
  events.jokerVideoAsked = [](std::function<void()> reward) { Ads::ShowRewardedVideo(JOKER_VIDEO, std::move(reward)); };
  return events;
}
