/*
 * Stores and ranks player records through statements prepared once per connection. The single
 * writing connection is opened first, creates the table and is used under writeMutex_; each read
 * leases a read-only connection, idle or newly opened, and returns it afterwards. SQLite's own
 * locking is switched off per connection, so these two arrangements are what keeps a connection to
 * one thread at a time.
 */
#include "SqliteLeaderboardStore.h"

#include <sqlite3.h>

#include <limits>
#include <stdexcept>

namespace {

// Runs at every start and leaves an existing table as it is. The activity index also holds the
// points, so RANK can be answered from the index alone.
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

// The conflict on record_key turns a repeated upload into an update in place, so a key has one
// row.
constexpr const char* PUT = R"(
INSERT INTO player_stats (record_key, adv_id, client_id, score_points, client_version, games_started, games_won,
                          games_lost, last_activity_timestamp)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
ON CONFLICT (record_key) DO UPDATE SET
  adv_id = excluded.adv_id, client_id = excluded.client_id, score_points = excluded.score_points,
  client_version = excluded.client_version, games_started = excluded.games_started, games_won = excluded.games_won,
  games_lost = excluded.games_lost, last_activity_timestamp = excluded.last_activity_timestamp
)";

// Find reads the selected columns by position, so FIND and FIND_BY_KEY must keep the same order.
constexpr const char* FIND = R"(
SELECT score_points, adv_id, client_id, client_version, games_started, games_won, games_lost, last_activity_timestamp
FROM player_stats WHERE adv_id = ?1 AND adv_id <> '' LIMIT 1
)";

constexpr const char* FIND_BY_KEY = R"(
SELECT score_points, adv_id, client_id, client_version, games_started, games_won, games_lost, last_activity_timestamp
FROM player_stats WHERE record_key = ?1
)";

// A comparison yields 1 or 0, so SUM counts the scores above; COALESCE covers SUM's NULL when no
// row matches, and MIN skips the NULLs of the other scores. With scores 50, 80 and 120 and 60
// points the row is 3, 2, 80.
constexpr const char* RANK = R"(
SELECT COUNT(*), COALESCE(SUM(score_points > ?1), 0), MIN(CASE WHEN score_points > ?1 THEN score_points END)
FROM player_stats WHERE last_activity_timestamp >= ?2
)";

// Resets a statement on every way out, so that the next use starts clean.
struct Using {
  sqlite3_stmt* s;
  ~Using() {
    // A stepped SELECT left without a reset could keep its read transaction open, and bindings
    // outlive a reset, so both calls are needed.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, because Write passes a temporary key that is
  // gone before the statement runs.
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

int32_t ColumnInt32(sqlite3_stmt* s, int column) { return static_cast<int32_t>(sqlite3_column_int(s, column)); }

}  // namespace

struct SqliteLeaderboardStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* findByKey = nullptr;
  sqlite3_stmt* rank = nullptr;

  // Statements go before the database, which sqlite3_close would otherwise refuse to close. Null
  // handles are accepted, so a connection that failed halfway through Open is cleaned up here too.
  ~Connection() {
    sqlite3_finalize(put);
    sqlite3_finalize(find);
    sqlite3_finalize(findByKey);
    sqlite3_finalize(rank);
    sqlite3_close(db);
  }
  // The message describes the latest call on this connection, so call this before making another.
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("database ") + what + " failed: " + sqlite3_errmsg(db));
  }
  sqlite3_stmt* Prepare(const char* sql) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) Fail("prepare");
    return s;
  }
};

// A reading connection for the length of one read, handed back to the idle ones after it.
class SqliteLeaderboardStore::Lease {
 public:
  explicit Lease(SqliteLeaderboardStore& store) : store_(store) {
    {
      const std::lock_guard lock(store_.readersMutex_);
      if (!store_.readers_.empty()) {
        c_ = std::move(store_.readers_.back());
        store_.readers_.pop_back();
      }
    }
    // Opened outside the lock, so that other reads need not wait for it. The idle list grows at
    // most to the largest number of reads that ran together.
    if (!c_) c_ = store_.Open(false);
  }
  ~Lease() {
    const std::lock_guard lock(store_.readersMutex_);
    store_.readers_.push_back(std::move(c_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection& operator*() const { return *c_; }
  Connection* operator->() const { return c_.get(); }

 private:
  SqliteLeaderboardStore& store_;
  std::unique_ptr<Connection> c_;
};

// A reader cannot create the file, so the writer must have been opened before it.
std::unique_ptr<SqliteLeaderboardStore::Connection> SqliteLeaderboardStore::Open(bool writer) const {
  auto c = std::make_unique<Connection>();
  const int flags = (writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still gives a handle, which holds the reason and is closed by
    // Connection's destructor.
    const std::string message = c->db ? sqlite3_errmsg(c->db) : "out of memory";
    throw std::runtime_error("cannot open the database " + path_ + ": " + message);
  }
  sqlite3_busy_timeout(c->db, 5000);
  if (writer) {
    // Write-ahead logging without a sync per commit: a crash of the program loses nothing, and
    // readers never wait for the writer.
    char* error = nullptr;
    if (sqlite3_exec(c->db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, &error) !=
            SQLITE_OK ||
        sqlite3_exec(c->db, SCHEMA, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : sqlite3_errmsg(c->db);
      sqlite3_free(error);
      throw std::runtime_error("cannot set up the database " + path_ + ": " + message);
    }
    c->put = c->Prepare(PUT);
  } else {
    c->find = c->Prepare(FIND);
    c->findByKey = c->Prepare(FIND_BY_KEY);
    c->rank = c->Prepare(RANK);
  }
  return c;
}

SqliteLeaderboardStore::SqliteLeaderboardStore(const std::string& path) : path_(path), writer_(Open(true)) {}

// Defined here because destroying the connections needs the complete type Connection, which the
// header only declares.
SqliteLeaderboardStore::~SqliteLeaderboardStore() = default;

PlayerStats SqliteLeaderboardStore::Put(PlayerStats record, int64_t nowMs) {
  record.lastActivityTimestamp = nowMs;
  const std::lock_guard lock(writeMutex_);
  Write(record);
  return record;
}

void SqliteLeaderboardStore::PutMany(const std::vector<std::pair<PlayerStats, int64_t>>& records) {
  const std::lock_guard lock(writeMutex_);
  // One transaction for all: one sync instead of one per record.
  if (sqlite3_exec(writer_->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) writer_->Fail("begin");
  try {
    for (auto [record, atMs] : records) {
      record.lastActivityTimestamp = atMs;
      Write(record);
    }
  } catch (...) {
    // By now Write has reset its statement; the rollback drops the whole batch, so a failed record
    // leaves none of the others stored.
    sqlite3_exec(writer_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (sqlite3_exec(writer_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) writer_->Fail("commit");
}

void SqliteLeaderboardStore::Write(const PlayerStats& record) {
  sqlite3_stmt* put = writer_->put;
  Using use{put};
  BindText(put, 1, RecordKey(record));
  BindText(put, 2, record.advId);
  BindText(put, 3, record.clientId);
  sqlite3_bind_int64(put, 4, record.scorePoints);
  sqlite3_bind_int(put, 5, record.clientVersion);
  sqlite3_bind_int(put, 6, record.gamesStarted);
  sqlite3_bind_int(put, 7, record.gamesWon);
  sqlite3_bind_int(put, 8, record.gamesLost);
  sqlite3_bind_int64(put, 9, record.lastActivityTimestamp);
  if (sqlite3_step(put) != SQLITE_DONE) writer_->Fail("write");
}

std::optional<PlayerStats> SqliteLeaderboardStore::FindByAdvId(std::string_view advId) {
  return Find(&Connection::find, advId);
}

std::optional<PlayerStats> SqliteLeaderboardStore::FindByKey(std::string_view recordKey) {
  return Find(&Connection::findByKey, recordKey);
}

// The pointer to member picks the query on whichever connection the lease yields, so both lookups
// share one reading path.
std::optional<PlayerStats> SqliteLeaderboardStore::Find(sqlite3_stmt* Connection::*statement, std::string_view value) {
  const Lease c(*this);
  sqlite3_stmt* find = (*c).*statement;
  // Declared after the lease and so destroyed first: the statement is reset before another thread
  // can take the connection.
  Using use{find};
  BindText(find, 1, value);
  const int step = sqlite3_step(find);
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) c->Fail("read");
  PlayerStats r;
  r.scorePoints = sqlite3_column_int64(find, 0);
  r.advId = ColumnText(find, 1);
  r.clientId = ColumnText(find, 2);
  r.clientVersion = ColumnInt32(find, 3);
  r.gamesStarted = ColumnInt32(find, 4);
  r.gamesWon = ColumnInt32(find, 5);
  r.gamesLost = ColumnInt32(find, 6);
  r.lastActivityTimestamp = sqlite3_column_int64(find, 7);
  return r;
}

// All three figures come from one SELECT, so a concurrent upload cannot make them disagree.
LeaderboardStats SqliteLeaderboardStore::Rank(int64_t points, int64_t hours, int64_t nowMs) {
  const Lease c(*this);
  sqlite3_stmt* rank = c->rank;
  Using use{rank};
  sqlite3_bind_int64(rank, 1, points);
  sqlite3_bind_int64(rank, 2, nowMs - hours * MS_PER_HOUR);
  // An aggregate without GROUP BY gives a row even for an empty range, so anything else is a
  // failure.
  if (sqlite3_step(rank) != SQLITE_ROW) c->Fail("read");
  std::optional<int64_t> lowest;
  // NULL means no score is above. Read as an integer it would be 0 and pass for a real score.
  if (sqlite3_column_type(rank, 2) != SQLITE_NULL) lowest = sqlite3_column_int64(rank, 2);
  return RankAnswer(points, sqlite3_column_int64(rank, 0), sqlite3_column_int64(rank, 1), lowest);
}
