#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Component.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

namespace runtime {
class PreferenceStore;
class TextLabel;
}

// The statistics screen: the record's counters and the world rank. It also owns the
// per-installation number and the counters of the older statistics scheme, which it migrates.
class StatisticsController : public runtime::Component {
 public:
  explicit StatisticsController(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  // Numbers show as plain digits, without group separators.
  static constexpr std::string_view FORMAT = "0";

  // Each optional: a missing label is skipped.
  runtime::TextLabel* labelTotalGames = nullptr;
  runtime::TextLabel* labelGamesWon = nullptr;
  runtime::TextLabel* labelGamesLost = nullptr;
  runtime::TextLabel* labelTotalScore = nullptr;
  runtime::TextLabel* worldRankPlace = nullptr;
  runtime::TextLabel* pointsUntilLevelUp = nullptr;
  runtime::TextLabel* totalPlayers = nullptr;
  // Says why the rank shows no numbers: the server cannot be reached, it answered with nothing
  // usable, or it ranks no record of this player yet. Hidden otherwise.
  runtime::TextLabel* rankStatus = nullptr;
  std::string offlineText = "offline";
  std::string unavailableText = "leaderboard unavailable";
  std::string noRankText = "no world rank yet";

  static constexpr std::string_view CLIENT_ID_KEY = "clientId";
  // The older scheme's counters, only ever read.
  static constexpr std::string_view GAMES_TOTAL_KEY = "games_total";
  static constexpr std::string_view GAMES_WON_KEY = "games_won";
  static constexpr std::string_view TOTAL_SCORE_KEY = "total_score";

  // The stored number; when it is 0 a new one is drawn from 0 to 2^31 - 2 and stored.
  static int32_t ClientId(runtime::PreferenceStore& prefs);
  static int32_t GamesTotal(const runtime::PreferenceStore& prefs);
  static int32_t GamesWon(const runtime::PreferenceStore& prefs);
  static int32_t TotalScore(const runtime::PreferenceStore& prefs);
  static int32_t GamesLost(const runtime::PreferenceStore& prefs);
  // A record made from the older counters; none when their score is 0.
  static std::optional<PlayerStats> PlayerStateFromOldData(runtime::PreferenceStore& prefs);
  // The stored record, else the one migrated from the older counters (stored then).
  static std::optional<PlayerStats> LocalPlayerStats(runtime::PreferenceStore& prefs);

  // Fills the counters and asks the leaderboard server for the world rank.
  void ShowPlayerStats(const PlayerStats& playerStats);
  void ShowCounters(const PlayerStats& playerStats);
  // An answer that ranks nobody (no players, or a place outside them) is no rank at all.
  static bool IsRanked(const LeaderboardStats& rank);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowRankStatus(const std::string& text);
  void ShowServerFailure(GlobalPlayerStatsController::ServerFailure why);
  runtime::PreferenceStore& _preferences;
  // Answers from the server can arrive after the screen has gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
