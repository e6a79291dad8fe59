#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The leaderboard server's answer to a world-rank request.
struct LeaderboardStats {
  int64_t points = 0;  // the points the rank was computed for
  int32_t place = 0;
  int32_t overallPlaces = 0;
  int64_t pointsUntilNextRank = 0;

  bool operator==(const LeaderboardStats&) const = default;
};

// One compact JSON object with the four keys in declaration order.
std::string ToJson(const LeaderboardStats& stats);

// Read as PlayerStatsFromJson reads a record.
std::optional<LeaderboardStats> LeaderboardStatsFromJson(std::string_view text, std::string& error);
