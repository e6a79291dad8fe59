#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LeaderboardStore.h"

struct sqlite3_stmt;

// The records in one SQLite file: the embedded default, for a server on one machine. Every value
// from outside reaches SQL as a bound parameter. Uploads go through one writing connection; reads
// take connections of their own, so that a rank, which counts over the records of the time range
// and grows with them, never holds up an upload.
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
  std::optional<PlayerStats> FindByKey(std::string_view recordKey) override;
  LeaderboardStats Rank(int64_t points, int64_t hours, int64_t nowMs) override;

 private:
  struct Connection;
  class Lease;

  std::unique_ptr<Connection> Open(bool writer) const;
  std::optional<PlayerStats> Find(sqlite3_stmt* Connection::*statement, std::string_view value);
  void Write(const PlayerStats& record);  // writeMutex_ held

  const std::string path_;
  std::mutex writeMutex_;
  std::unique_ptr<Connection> writer_;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
};
