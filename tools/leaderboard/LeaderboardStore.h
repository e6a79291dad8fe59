#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

// Where the leaderboard keeps its records: one per advId (else clientId), each stamped with the
// time of its last upload. Every engine is safe to use from several threads at once.
class LeaderboardStore {
 public:
  static constexpr int64_t MS_PER_HOUR = 3600 * 1000;

  virtual ~LeaderboardStore() = default;

  // The record with its lastActivityTimestamp set to now (milliseconds since 1970), stored under its
  // key; the caller makes sure there is one (RecordKey not empty). Throws std::runtime_error.
  virtual PlayerStats Put(PlayerStats record, int64_t nowMs) = 0;
  // Stores many records at once, each stamped with the time given beside it: an import.
  virtual void PutMany(const std::vector<std::pair<PlayerStats, int64_t>>& records) {
    for (const auto& [record, atMs] : records) Put(record, atMs);
  }
  virtual std::optional<PlayerStats> FindByAdvId(std::string_view advId) = 0;
  // The record stored under this key (RecordKey), whether it has an advId or not.
  virtual std::optional<PlayerStats> FindByKey(std::string_view recordKey) = 0;
  // The place of these points among the records uploaded within the last hours before now.
  virtual LeaderboardStats Rank(int64_t points, int64_t hours, int64_t nowMs) = 0;

  static std::string RecordKey(const PlayerStats& record) {
    return record.advId.empty() ? record.clientId : record.advId;
  }
};

// The answer for points, given how many records count, how many of them are above the points and
// the lowest score above them (none when nobody is above).
LeaderboardStats RankAnswer(int64_t points, int64_t total, int64_t above, std::optional<int64_t> lowestAbove);
