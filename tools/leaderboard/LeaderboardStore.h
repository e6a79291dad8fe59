#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

struct sqlite3;
struct sqlite3_stmt;

// The leaderboard's records in an SQLite database, one per advId (else clientId). Every value from
// outside reaches SQL as a bound parameter. Safe to use from several threads.
class LeaderboardStore {
 public:
  // Opens the database, creating it and its table when missing; throws std::runtime_error.
  explicit LeaderboardStore(const std::string& path);
  ~LeaderboardStore();
  LeaderboardStore(const LeaderboardStore&) = delete;
  LeaderboardStore& operator=(const LeaderboardStore&) = delete;

  // The record with its lastActivityTimestamp set to now (milliseconds since 1970), stored under its
  // key; the caller makes sure there is one (RecordKey not empty). Throws std::runtime_error.
  PlayerStats Put(PlayerStats record, int64_t nowMs);
  std::optional<PlayerStats> FindByAdvId(std::string_view advId);
  // The place of these points among the records active since then.
  LeaderboardStats Rank(int64_t points, int64_t activeSinceMs);

  static std::string RecordKey(const PlayerStats& record);

 private:
  sqlite3_stmt* Prepare(const char* sql);
  [[noreturn]] void Fail(const char* what);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* rank_ = nullptr;
};
