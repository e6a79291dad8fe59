#include "SqliteLeaderboardStore.h"

#include <sqlite3.h>

#include <limits>
#include <stdexcept>

namespace {

constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS player_stats (
  record_key TEXT PRIMARY KEY NOT NULL,
  adv_id TEXT NOT NULL,
  client_id TEXT NOT NULL,
  score_points INTEGER NOT NULL,
  client_version INTEGER NOT NULL,
  games_started INTEGER NOT NULL,
  games_won INTEGER NOT NULL,
  games_lost INTEGER NOT NULL,
  last_activity_timestamp INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS player_stats_by_adv_id ON player_stats (adv_id);
CREATE INDEX IF NOT EXISTS player_stats_by_activity ON player_stats (last_activity_timestamp, score_points);
)";

constexpr const char* PUT = R"(
INSERT INTO player_stats (record_key, adv_id, client_id, score_points, client_version, games_started, games_won,
                          games_lost, last_activity_timestamp)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
ON CONFLICT (record_key) DO UPDATE SET
  adv_id = excluded.adv_id, client_id = excluded.client_id, score_points = excluded.score_points,
  client_version = excluded.client_version, games_started = excluded.games_started, games_won = excluded.games_won,
  games_lost = excluded.games_lost, last_activity_timestamp = excluded.last_activity_timestamp
)";

constexpr const char* FIND = R"(
SELECT score_points, adv_id, client_id, client_version, games_started, games_won, games_lost, last_activity_timestamp
FROM player_stats WHERE adv_id = ?1 AND adv_id <> '' LIMIT 1
)";

constexpr const char* RANK = R"(
SELECT COUNT(*), COALESCE(SUM(score_points > ?1), 0), MIN(CASE WHEN score_points > ?1 THEN score_points END)
FROM player_stats WHERE last_activity_timestamp >= ?2
)";

// Resets a statement on every way out, so that the next use starts clean.
struct Using {
  sqlite3_stmt* s;
  ~Using() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

int32_t ColumnInt32(sqlite3_stmt* s, int column) { return static_cast<int32_t>(sqlite3_column_int(s, column)); }

}  // namespace

SqliteLeaderboardStore::SqliteLeaderboardStore(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the database " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  // Write-ahead logging without a sync per commit: a crash of the program loses nothing.
  char* error = nullptr;
  if (sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, &error) != SQLITE_OK ||
      sqlite3_exec(db_, SCHEMA, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot set up the database " + path + ": " + message);
  }
  try {
    put_ = Prepare(PUT);
    find_ = Prepare(FIND);
    rank_ = Prepare(RANK);
  } catch (...) {
    sqlite3_finalize(put_);
    sqlite3_finalize(find_);
    sqlite3_close(db_);
    throw;
  }
}

SqliteLeaderboardStore::~SqliteLeaderboardStore() {
  sqlite3_finalize(put_);
  sqlite3_finalize(find_);
  sqlite3_finalize(rank_);
  sqlite3_close(db_);
}

sqlite3_stmt* SqliteLeaderboardStore::Prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) Fail("prepare");
  return s;
}

void SqliteLeaderboardStore::Fail(const char* what) {
  throw std::runtime_error(std::string("database ") + what + " failed: " + sqlite3_errmsg(db_));
}

PlayerStats SqliteLeaderboardStore::Put(PlayerStats record, int64_t nowMs) {
  record.lastActivityTimestamp = nowMs;
  const std::lock_guard lock(mutex_);
  Write(record);
  return record;
}

void SqliteLeaderboardStore::PutMany(const std::vector<std::pair<PlayerStats, int64_t>>& records) {
  const std::lock_guard lock(mutex_);
  // One transaction for all: one sync instead of one per record.
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("begin");
  try {
    for (auto [record, atMs] : records) {
      record.lastActivityTimestamp = atMs;
      Write(record);
    }
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("commit");
}

void SqliteLeaderboardStore::Write(const PlayerStats& record) {
  Using use{put_};
  BindText(put_, 1, RecordKey(record));
  BindText(put_, 2, record.advId);
  BindText(put_, 3, record.clientId);
  sqlite3_bind_int64(put_, 4, record.scorePoints);
  sqlite3_bind_int(put_, 5, record.clientVersion);
  sqlite3_bind_int(put_, 6, record.gamesStarted);
  sqlite3_bind_int(put_, 7, record.gamesWon);
  sqlite3_bind_int(put_, 8, record.gamesLost);
  sqlite3_bind_int64(put_, 9, record.lastActivityTimestamp);
  if (sqlite3_step(put_) != SQLITE_DONE) Fail("write");
}

std::optional<PlayerStats> SqliteLeaderboardStore::FindByAdvId(std::string_view advId) {
  const std::lock_guard lock(mutex_);
  Using use{find_};
  BindText(find_, 1, advId);
  const int step = sqlite3_step(find_);
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) Fail("read");
  PlayerStats r;
  r.scorePoints = sqlite3_column_int64(find_, 0);
  r.advId = ColumnText(find_, 1);
  r.clientId = ColumnText(find_, 2);
  r.clientVersion = ColumnInt32(find_, 3);
  r.gamesStarted = ColumnInt32(find_, 4);
  r.gamesWon = ColumnInt32(find_, 5);
  r.gamesLost = ColumnInt32(find_, 6);
  r.lastActivityTimestamp = sqlite3_column_int64(find_, 7);
  return r;
}

LeaderboardStats SqliteLeaderboardStore::Rank(int64_t points, int64_t hours, int64_t nowMs) {
  const std::lock_guard lock(mutex_);
  Using use{rank_};
  sqlite3_bind_int64(rank_, 1, points);
  sqlite3_bind_int64(rank_, 2, nowMs - hours * MS_PER_HOUR);
  if (sqlite3_step(rank_) != SQLITE_ROW) Fail("read");
  std::optional<int64_t> lowest;
  if (sqlite3_column_type(rank_, 2) != SQLITE_NULL) lowest = sqlite3_column_int64(rank_, 2);
  return RankAnswer(points, sqlite3_column_int64(rank_, 0), sqlite3_column_int64(rank_, 1), lowest);
}
