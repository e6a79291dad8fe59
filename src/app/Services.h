#pragma once

#include <memory>
#include <string>

#include "extras/NewAppInformer.h"
#include "stats/GlobalPlayerStatsController.h"

namespace runtime {
class PreferenceStore;
}

// Where this deployment's servers and store pages are; empty: none.
struct Addresses {
  // Scheme, host and port of the leaderboard server, without a trailing slash.
  std::string leaderboard{GlobalPlayerStatsController::DEFAULT_SERVER_URL};
  // Where the ad front's remote configuration comes from: an http(s) address or a local file.
  std::string remoteConfig;
  // The new-version notice server.
  std::string notice;
  // The page where the player rates the game (else the platform's own store page, if any).
  std::string ratingPage;
  // The privacy-policy page the consent notice links to.
  std::string privacyPolicy;
  // The store package of the maker's other game that the menu promotes.
  std::string otherGamePackage;
};

// What every screen is set up with, made once by the program (tests make their own) and handed to
// each screen's set-up instead of being read from process-wide settings.
struct Services {
  runtime::PreferenceStore& preferences;
  Addresses addresses{};
  // Without ads no screen carries the ad front or the consent notice.
  bool ads = true;
  // The menu's notice check asks for the notice server's test notice and shows it on any platform.
  bool noticeDebug = false;
  // Once per run, however often the menu opens: shared by the copies of these services.
  std::shared_ptr<NoticeCheck> noticeCheck = std::make_shared<NoticeCheck>();
};
