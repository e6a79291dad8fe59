#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "stats/PlayerStats.h"

// The statistics screen's own operations on the store: the per-installation number and the
// counters of the older statistics scheme, which it migrates into a record.
class StatisticsController {
 public:
  static constexpr std::string_view CLIENT_ID_KEY = "clientId";
  // The older scheme's counters, only ever read.
  static constexpr std::string_view GAMES_TOTAL_KEY = "games_total";
  static constexpr std::string_view GAMES_WON_KEY = "games_won";
  static constexpr std::string_view TOTAL_SCORE_KEY = "total_score";

  // The stored number; when it is 0 a new one is drawn from 0 to 2^31 - 2 and stored.
  static int32_t ClientId();
  static int32_t GamesTotal();
  static int32_t GamesWon();
  static int32_t TotalScore();
  static int32_t GamesLost();
  // A record made from the older counters; none when their score is 0.
  static std::optional<PlayerStats> PlayerStateFromOldData();
  // The stored record, else the one migrated from the older counters (stored then).
  static std::optional<PlayerStats> LocalPlayerStats();
};
