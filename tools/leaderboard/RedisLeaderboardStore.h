#pragma once

#include <memory>
#include <string>

#include "LeaderboardStore.h"
#include "RedisClient.h"

// The records in Redis, or in a Redis Cluster, so that any number of server processes can share
// them: the process keeps nothing of its own.
//
// The records are spread over a fixed number of shards by their key. Each shard lives in one
// cluster slot (its keys carry the hash tag "{lbN}"): a record's hash, and four sorted sets of its
// shard's record keys: by last activity and by points, once for every record and once for those
// active within the window. An upload writes all five in one transaction, and counts as stored
// only once the node's replicas have confirmed it (so a failover loses none). The rank for the window
// is a count above the points, a count and the lowest score above, summed over the shards: each
// O(log n). Records that left the window are swept out of its two sets first. Other time ranges
// walk the shard's records active in that range: correct, but they cost in proportion to them.
class RedisLeaderboardStore : public LeaderboardStore {
 public:
  struct Options {
    std::string prefix = "cardgame:lb:";
    int shards = 1;
    int64_t windowHours = 48;
  };

  // Throws std::invalid_argument for bad options, std::runtime_error when Redis does not answer
  // or holds a board made with another number of shards.
  RedisLeaderboardStore(std::shared_ptr<RedisClient> redis, Options options);

  PlayerStats Put(PlayerStats record, int64_t nowMs) override;
  // Pipelined: every record's transaction is sent before any answer is read.
  void PutMany(const std::vector<std::pair<PlayerStats, int64_t>>& records) override;
  std::optional<PlayerStats> FindByAdvId(std::string_view advId) override;
  std::optional<PlayerStats> FindByKey(std::string_view recordKey) override;
  LeaderboardStats Rank(int64_t points, int64_t hours, int64_t nowMs) override;

  // Scores are kept as doubles by Redis: exact up to this.
  static constexpr int64_t MAX_EXACT_SCORE = int64_t{1} << 53;

 private:
  int ShardOf(std::string_view recordKey) const;
  std::string ShardKey(int shard, std::string_view name) const;
  std::string RecordHashKey(std::string_view recordKey) const;
  RedisBatch WriteBatch(const PlayerStats& record) const;
  static void CheckWrite(const std::vector<RedisValue>& replies);

  std::shared_ptr<RedisClient> redis_;
  Options options_;
};
