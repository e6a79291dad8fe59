/*
 * Keeps player records in Redis and ranks a score among those active within a time range. A
 * record's key is hashed to a shard whose Redis keys share one hash tag, so the write transaction
 * and the ranking scripts find all they touch on one node. Replies to a write are checked one by
 * one, while ranking adds up the partial answers of every shard. The constructor settles the
 * number of shards first, since every placement depends on it.
 */
#include "RedisLeaderboardStore.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

// How many records one sweep step takes out of the window; a step blocks Redis while it runs.
constexpr int SWEEP_BATCH = 500;

// KEYS: the window's activity and points sets. ARGV: the oldest time still in the window, the
// points, the sweep batch. Answers {swept, in the window, above the points, lowest score above}.
constexpr const char* WINDOW_RANK = R"(
local old = redis.call('ZRANGEBYSCORE', KEYS[1], '-inf', '(' .. ARGV[1], 'LIMIT', 0, tonumber(ARGV[3]))
if #old > 0 then
  redis.call('ZREM', KEYS[1], unpack(old))
  redis.call('ZREM', KEYS[2], unpack(old))
end
local total = redis.call('ZCARD', KEYS[2])
local above = redis.call('ZCOUNT', KEYS[2], '(' .. ARGV[2], '+inf')
local next = redis.call('ZRANGEBYSCORE', KEYS[2], '(' .. ARGV[2], '+inf', 'WITHSCORES', 'LIMIT', 0, 1)
return {#old, total, above, next[2] or ''}
)";

// KEYS: every record's activity and points sets. ARGV: the oldest time in the range, the points.
constexpr const char* RANGE_RANK = R"(
local members = redis.call('ZRANGEBYSCORE', KEYS[1], ARGV[1], '+inf')
local points = tonumber(ARGV[2])
local above, lowest = 0, nil
for i = 1, #members do
  local s = tonumber(redis.call('ZSCORE', KEYS[2], members[i]))
  if s and s > points then
    above = above + 1
    if not lowest or s < lowest then lowest = s end
  end
end
return {0, #members, above, lowest and string.format('%.0f', lowest) or ''}
)";

// The result decides which shard holds a record, so a changed constant or step could leave stored
// records where no lookup finds them.
uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : text) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Accepts the text only when the whole of it is a number that fits Int: an empty text, "12x" and,
// for int32_t, "3000000000" all throw instead of giving a partial or cut value.
template <typename Int>
Int ToInt(const std::string& text) {
  Int v{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("Redis holds a malformed number: " + text);
  return v;
}

// A score as Redis writes it: digits, or an exponent form for large ones.
int64_t ScoreToInt(const std::string& text) {
  int64_t v{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end must be checked too: "1e+15" parses as 1 and stops at the e, so it falls through to
  // the floating-point reading, which gives 1000000000000000.
  if (error == std::errc() && end == text.data() + text.size()) return v;
  return static_cast<int64_t>(std::llround(std::stod(text)));
}

// Only error replies throw. Nil passes, which the constructor relies on when SET NX finds the key
// already there.
void Expect(const RedisValue& v, const char* what) {
  if (v.IsError()) throw std::runtime_error(std::string("Redis ") + what + " failed: " + v.text);
}

}  // namespace

RedisLeaderboardStore::RedisLeaderboardStore(std::shared_ptr<RedisClient> redis, Options options)
    : redis_(std::move(redis)), options_(std::move(options)) {
  if (options_.shards < 1 || options_.shards > 1024) throw std::invalid_argument("shards must be from 1 to 1024");
  if (options_.windowHours < 1) throw std::invalid_argument("the window must be at least one hour");
  // A brace in the prefix would become the hash tag and put every shard in one slot.
  if (options_.prefix.find_first_of("{}") != std::string::npos)
    throw std::invalid_argument("the key prefix must not hold '{' or '}'");
  // Records are placed by the number of shards: every server of one board must use the same.
  const std::string key = options_.prefix + "shards";
  const std::string shards = std::to_string(options_.shards);
  // NX lets only the first server write the number, and GET then reads the one that stands, so
  // servers starting together agree. With 16 stored and 1 asked for, GET answers 16 and the
  // constructor throws.
  Expect(redis_->Command(key, {"SET", key, shards, "NX"}), "SET");
  const RedisValue stored = redis_->Command(key, {"GET", key});
  Expect(stored, "GET");
  if (stored.text != shards)
    throw std::runtime_error("the board under " + options_.prefix + " has " + stored.text + " shards, not " + shards);
}

int RedisLeaderboardStore::ShardOf(std::string_view recordKey) const {
  return static_cast<int>(Fnv1a(recordKey) % static_cast<uint64_t>(options_.shards));
}

// With the default prefix, shard 3 and "window:active" give "cardgame:lb:{lb3}:window:active". A
// cluster hashes only the text in the first braces, here lb3, so braces in what follows cannot
// move a key to another slot.
std::string RedisLeaderboardStore::ShardKey(int shard, std::string_view name) const {
  return options_.prefix + "{lb" + std::to_string(shard) + "}:" + std::string(name);
}

std::string RedisLeaderboardStore::RecordHashKey(std::string_view recordKey) const {
  return ShardKey(ShardOf(recordKey), "r:") + std::string(recordKey);
}

// Expects the final timestamp to be set already. ZADD on a member already present moves its score,
// so a repeated upload is not counted twice. The window sets are written without a look at the
// time; Rank removes what has grown too old.
RedisBatch RedisLeaderboardStore::WriteBatch(const PlayerStats& record) const {
  const std::string member = RecordKey(record);
  const int shard = ShardOf(member);
  const std::string now = std::to_string(record.lastActivityTimestamp);
  const std::string points = std::to_string(record.scorePoints);
  const std::string hash = RecordHashKey(member);
  return {hash,
          {{"MULTI"},
           {"HSET", hash, "scorePoints", points, "advId", record.advId, "clientId", record.clientId, "clientVersion",
            std::to_string(record.clientVersion), "gamesStarted", std::to_string(record.gamesStarted), "gamesWon",
            std::to_string(record.gamesWon), "gamesLost", std::to_string(record.gamesLost), "lastActivityTimestamp",
            now},
           {"ZADD", ShardKey(shard, "all:active"), now, member},
           {"ZADD", ShardKey(shard, "all:points"), points, member},
           {"ZADD", ShardKey(shard, "window:active"), now, member},
           {"ZADD", ShardKey(shard, "window:points"), points, member},
           {"EXEC"}},
          /*replicated=*/true};
}

// A transaction can fail at two levels: a command refused while queueing shows in the outer
// replies, one failing during EXEC only inside the array that EXEC answers.
void RedisLeaderboardStore::CheckWrite(const std::vector<RedisValue>& replies) {
  for (const RedisValue& v : replies) Expect(v, "write");
  if (replies.empty() || replies.back().kind != RedisValue::Kind::Array)
    throw std::runtime_error("Redis did not carry out the write");
  for (const RedisValue& v : replies.back().elements) Expect(v, "write");
}

PlayerStats RedisLeaderboardStore::Put(PlayerStats record, int64_t nowMs) {
  record.lastActivityTimestamp = nowMs;
  CheckWrite(redis_->Run({WriteBatch(record)}).front());
  return record;
}

// Each record is a transaction of its own, so when one fails and this throws, others may already
// be stored.
void RedisLeaderboardStore::PutMany(const std::vector<std::pair<PlayerStats, int64_t>>& records) {
  std::vector<RedisBatch> batches;
  batches.reserve(records.size());
  for (auto [record, atMs] : records) {
    record.lastActivityTimestamp = atMs;
    batches.push_back(WriteBatch(record));
  }
  for (const auto& replies : redis_->Run(batches)) CheckWrite(replies);
}

std::optional<PlayerStats> RedisLeaderboardStore::FindByAdvId(std::string_view advId) {
  if (advId.empty()) return std::nullopt;
  std::optional<PlayerStats> r = FindByKey(advId);
  // A record kept under its clientId has no advId, and no advId restores it.
  if (r && r->advId != advId) return std::nullopt;
  return r;
}

std::optional<PlayerStats> RedisLeaderboardStore::FindByKey(std::string_view recordKey) {
  if (recordKey.empty()) return std::nullopt;
  const std::string hash = RecordHashKey(recordKey);
  const RedisValue fields = redis_->Command(hash, {"HGETALL", hash});
  Expect(fields, "read");
  if (fields.elements.empty()) return std::nullopt;
  PlayerStats r;
  // The answer alternates names and values. A name not known here is skipped and an absent one
  // keeps its default, so fields can be added to the hash without breaking this reader.
  for (size_t i = 0; i + 1 < fields.elements.size(); i += 2) {
    const std::string& name = fields.elements[i].text;
    const std::string& value = fields.elements[i + 1].text;
    if (name == "scorePoints") r.scorePoints = ToInt<int64_t>(value);
    else if (name == "advId") r.advId = value;
    else if (name == "clientId") r.clientId = value;
    else if (name == "clientVersion") r.clientVersion = ToInt<int32_t>(value);
    else if (name == "gamesStarted") r.gamesStarted = ToInt<int32_t>(value);
    else if (name == "gamesWon") r.gamesWon = ToInt<int32_t>(value);
    else if (name == "gamesLost") r.gamesLost = ToInt<int32_t>(value);
    else if (name == "lastActivityTimestamp") r.lastActivityTimestamp = ToInt<int64_t>(value);
  }
  return r;
}

// Each shard answers with its total, its count above and its lowest score above. The counts add up
// and the smallest score wins, because a record lives in exactly one shard.
LeaderboardStats RedisLeaderboardStore::Rank(int64_t points, int64_t hours, int64_t nowMs) {
  // Stored scores lie within [0, MAX_EXACT_SCORE]: asking with points beyond gives the same counts,
  // and keeps the comparison exact in doubles.
  const int64_t compared = points < -1 ? -1 : (points > MAX_EXACT_SCORE ? MAX_EXACT_SCORE : points);
  // Only the exact window length may use the window sets, because that script deletes what is
  // older than its limit: a 24-hour question on a 48-hour window would delete records still inside
  // the window.
  const bool window = hours == options_.windowHours;
  const std::string since = std::to_string(nowMs - hours * MS_PER_HOUR);
  const std::string pointsText = std::to_string(compared);

  std::vector<int> shards(static_cast<size_t>(options_.shards));
  for (int s = 0; s < options_.shards; ++s) shards[static_cast<size_t>(s)] = s;
  int64_t total = 0;
  int64_t above = 0;
  std::optional<int64_t> lowest;
  // A shard whose sweep took a whole batch may hold more to sweep: ask it again.
  while (!shards.empty()) {
    std::vector<RedisBatch> batches;
    for (const int s : shards) {
      const std::string activity = ShardKey(s, window ? "window:active" : "all:active");
      const std::string scores = ShardKey(s, window ? "window:points" : "all:points");
      batches.push_back({activity,
                         {{"EVAL", window ? WINDOW_RANK : RANGE_RANK, "2", activity, scores, since, pointsText,
                           std::to_string(SWEEP_BATCH)}}});
    }
    const auto answers = redis_->Run(batches);
    std::vector<int> again;
    for (size_t i = 0; i < answers.size(); ++i) {
      const RedisValue& a = answers[i].front();
      Expect(a, "rank");
      if (a.kind != RedisValue::Kind::Array || a.elements.size() != 4) throw std::runtime_error("Redis rank: odd answer");
      // A full sweep may have left old records in the counts, so they are dropped and the shard is
      // asked again. With 1200 old records the rounds sweep 500, 500 and 200, and only the third
      // is added. RANGE_RANK answers 0 here and is done in one round.
      if (a.elements[0].integer >= SWEEP_BATCH) {
        again.push_back(shards[i]);
        continue;
      }
      total += a.elements[1].integer;
      above += a.elements[2].integer;
      if (!a.elements[3].text.empty()) {
        const int64_t score = ScoreToInt(a.elements[3].text);
        if (!lowest || score < *lowest) lowest = score;
      }
    }
    shards = std::move(again);
  }
  return RankAnswer(points, total, above, lowest);
}
