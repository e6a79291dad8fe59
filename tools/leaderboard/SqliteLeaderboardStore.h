#pragma once

#include <mutex>
#include <string>

#include "LeaderboardStore.h"

struct sqlite3;
struct sqlite3_stmt;

// The records in one SQLite file: the embedded default, for a server on one machine. Every value
// from outside reaches SQL as a bound parameter. A rank counts over the records of the time range,
// so it grows with them.
class SqliteLeaderboardStore : public LeaderboardStore {
 public:
  // Opens the database, creating it and its table when missing; throws std::runtime_error.
  explicit SqliteLeaderboardStore(const std::string& path);
  ~SqliteLeaderboardStore() override;
  SqliteLeaderboardStore(const SqliteLeaderboardStore&) = delete;
  SqliteLeaderboardStore& operator=(const SqliteLeaderboardStore&) = delete;

  PlayerStats Put(PlayerStats record, int64_t nowMs) override;
  void PutMany(const std::vector<std::pair<PlayerStats, int64_t>>& records) override;
  std::optional<PlayerStats> FindByAdvId(std::string_view advId) override;
  LeaderboardStats Rank(int64_t points, int64_t hours, int64_t nowMs) override;

 private:
  sqlite3_stmt* Prepare(const char* sql);
  void Write(const PlayerStats& record);  // mutex_ held
  [[noreturn]] void Fail(const char* what);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* rank_ = nullptr;
};
