#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The player's statistics record, stored on the device and exchanged with the leaderboard server.
// An empty text stands for an absent one: both are written as "".
struct PlayerStats {
  int64_t scorePoints = 0;
  std::string advId;
  std::string clientId;
  int32_t clientVersion = 0;
  int32_t gamesStarted = 0;
  int32_t gamesWon = 0;
  int32_t gamesLost = 0;
  int64_t lastActivityTimestamp = 0;

  bool operator==(const PlayerStats&) const = default;
};

// One compact JSON object with all eight keys in declaration order.
std::string ToJson(const PlayerStats& stats);

// Reads leniently: keys in any order, a missing key or one of the wrong kind leaves its field at the
// default, unknown keys are ignored. An empty (or white-space) text is no record and no error; a text
// that is not a JSON object is no record, with error saying why.
std::optional<PlayerStats> PlayerStatsFromJson(std::string_view text, std::string& error);
