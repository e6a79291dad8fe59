// The leaderboard keeps every acknowledged upload through the failures of a deployment: a replica
// that falls behind, a Redis Cluster master killed and replaced by its replica, a server process
// killed behind the load balancer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "RedisLeaderboardStore.h"
#include "RedisServers.h"
#include "ServerProcesses.h"
#include "TestServers.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";

// A device's record after ten games, as the game would upload it.
PlayerStats Device(const std::string& advId, int64_t score) {
  return {.scorePoints = score, .advId = advId, .clientId = "client-" + advId, .clientVersion = 1,
          .gamesStarted = 10, .gamesWon = 4, .gamesLost = 6};
}

int Put(httplib::Client& http, const PlayerStats& s) {
  const auto res = http.Put(PLAYER_STATS, ToJson(s), "application/json");
  return res ? res->status : -1;
}

// Waits up to limit for condition; whether it came true.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Clients uploading new records one after another to one port as fast as they are answered, each
// on its own kept-alive connection, until Stop. Remembers every answer.
class UploadLoad {
 public:
  struct Answer {
    Clock::time_point sent;
    PlayerStats record;
    int status = 0;
    std::string body;
  };

  UploadLoad(int port, int clients) {
    for (int c = 0; c < clients; ++c)
      threads_.emplace_back([this, port, c] {
        httplib::Client http("127.0.0.1", port);
        http.set_keep_alive(true);
        http.set_read_timeout(10);
        for (int n = 0; !stop_; ++n) {
          const PlayerStats record = Device("load-" + std::to_string(c) + "-" + std::to_string(n), 100 + n % 1000);
          const auto sent = Clock::now();
          const auto res = http.Put(PLAYER_STATS, ToJson(record), "application/json");
          const std::lock_guard lock(mutex_);
          answers_.push_back({sent, record, res ? res->status : -1, res ? res->body : httplib::to_string(res.error())});
        }
      });
  }
  ~UploadLoad() { Stop(); }

  void Stop() {
    stop_ = true;
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  // The answers to the uploads sent at or after since.
  std::vector<Answer> Since(Clock::time_point since) const {
    const std::lock_guard lock(mutex_);
    std::vector<Answer> answers;
    for (const Answer& a : answers_)
      if (a.sent >= since) answers.push_back(a);
    return answers;
  }

 private:
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
  std::vector<std::thread> threads_;
};

size_t CountStatus(const std::vector<UploadLoad::Answer>& answers, bool ok) {
  return static_cast<size_t>(
      std::count_if(answers.begin(), answers.end(), [&](const auto& a) { return (a.status == 200) == ok; }));
}

// The refused answers, one a line, for a failure's message.
std::string Refusals(const std::vector<UploadLoad::Answer>& answers) {
  std::string text;
  for (const UploadLoad::Answer& a : answers)
    if (a.status != 200) text += "\n  " + std::to_string(a.status) + " " + a.body;
  return text;
}

// The score of the record the server restores for advId, or none.
std::optional<int64_t> RestoredScore(httplib::Client& http, const std::string& advId) {
  const auto res = http.Get(std::string(PLAYER_STATS) + "?advId=" + advId);
  std::string error;
  const auto record = res && res->status == 200 ? PlayerStatsFromJson(res->body, error) : std::nullopt;
  if (!record) return std::nullopt;
  return record->scorePoints;
}

// Every upload answered 200 is restored through port, as it was uploaded.
void ExpectEveryAcknowledgedUploadReadsBack(int port, const std::vector<UploadLoad::Answer>& answers) {
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  size_t lost = 0;
  for (const UploadLoad::Answer& a : answers) {
    if (a.status != 200) continue;
    if (RestoredScore(http, a.record.advId) != a.record.scorePoints) {
      if (++lost <= 5) ADD_FAILURE() << a.record.advId << " was acknowledged and lost";
    }
  }
  EXPECT_EQ(lost, 0u) << "of " << CountStatus(answers, true) << " acknowledged uploads";
}

// A master of a cluster as CLUSTER NODES tells it: its id, its port and whether it serves slot.
struct ClusterMaster {
  std::string id;
  int port = 0;
  bool servesSlot = false;
};

std::vector<ClusterMaster> ClusterMasters(int anyPort, int slot) {
  std::vector<ClusterMaster> masters;
  std::istringstream lines(AskRedisNode(anyPort, {"CLUSTER", "NODES"}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    if (f.size() < 8 || f[2].find("master") == std::string::npos) continue;
    ClusterMaster m{f[0], std::stoi(f[1].substr(f[1].rfind(':') + 1)), false};
    for (size_t i = 8; i < f.size(); ++i) {
      const size_t dash = f[i].find('-');
      if (f[i].starts_with("[")) continue;  // a slot in migration, not one it serves
      const int first = std::stoi(f[i].substr(0, dash));
      const int last = dash == std::string::npos ? first : std::stoi(f[i].substr(dash + 1));
      m.servesSlot = m.servesSlot || (slot >= first && slot <= last);
    }
    masters.push_back(m);
  }
  return masters;
}

}  // namespace

TEST(RedisReplication, AnUploadIsAnsweredOnlyOnceTheReplicaHoldsIt) {
  TempFolder data;
  RedisProcess master(data / "master");
  RedisProcess replica(data / "replica", {"--replicaof", "127.0.0.1", std::to_string(master.Port())});
  ASSERT_TRUE(WaitFor(
      [&] { return AskRedisNode(master.Port(), {"INFO", "replication"}).find("state=online") != std::string::npos; },
      std::chrono::seconds(20)));
  TestLeaderboard server(std::make_unique<RedisLeaderboardStore>(
      std::make_shared<RedisClient>("127.0.0.1", master.Port()), RedisLeaderboardStore::Options{}));
  httplib::Client http("127.0.0.1", server.Port());
  const auto onReplica = [&](const std::string& advId) {
    return AskRedisNode(replica.Port(), {"HGET", "cardgame:lb:{lb0}:r:" + advId, "scorePoints"});
  };

  ASSERT_EQ(Put(http, Device("dev-1", 500)), 200);
  EXPECT_EQ(onReplica("dev-1"), "500\n") << "answered before the replica had it";

  // A replica that is there but does not confirm: the upload is not acknowledged, ranks still are.
  replica.Pause();
  EXPECT_EQ(Put(http, Device("dev-2", 600)), 500);
  const auto rank = http.Get("/rest/leaderboard/v3/leaderboardStats?points=0&clientVersion=1&hours=48");
  replica.Resume();
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank->status, 200);

  ASSERT_EQ(Put(http, Device("dev-3", 700)), 200);
  EXPECT_EQ(onReplica("dev-3"), "700\n");
}

TEST(RedisCluster, AMasterKilledUnderUploadsFailsOverAndLosesNoAcknowledgedUpload) {
  TempFolder data;
  RedisClusterProcesses cluster(data / "cluster", {}, 1);
  // The seed node the server was given is the master that dies: afterwards the server must learn
  // the cluster from the nodes that are left.
  ASSERT_TRUE(RedisClusterProcesses::IsMaster(cluster.SeedPort()));
  size_t replica = 0;
  for (size_t i = 1; i < cluster.Size(); ++i)
    if (AskRedisNode(cluster.Node(i).Port(), {"ROLE"}).find("\n" + std::to_string(cluster.SeedPort()) + "\n") !=
        std::string::npos)
      replica = i;
  ASSERT_NE(replica, 0u) << "the seed has no replica";
  // Four clients from one address upload far more than a player: no limit on the rate.
  LeaderboardProcess server(data / "server", {"--redis", "127.0.0.1:" + std::to_string(cluster.SeedPort()),
                                              "--uploads-per-minute", "0"});

  UploadLoad load(server.Port(), 4);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto killed = Clock::now();
  cluster.Node(0).Kill();
  const bool failedOver = WaitFor(
      [&] {
        if (!RedisClusterProcesses::IsMaster(cluster.Node(replica).Port())) return false;
        for (size_t i = 1; i < cluster.Size(); ++i)
          if (!RedisClusterProcesses::Settled(cluster.Node(i).Port())) return false;
        return true;
      },
      std::chrono::seconds(30));
  const auto settled = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  load.Stop();
  ASSERT_TRUE(failedOver) << "the replica did not take over";

  const auto before = load.Since({});
  RecordProperty("failover_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(settled - killed).count()));
  RecordProperty("acknowledged", static_cast<int>(CountStatus(before, true)));
  RecordProperty("refused", static_cast<int>(CountStatus(before, false)));
  EXPECT_GT(CountStatus(load.Since(killed), false), 0u) << "the kill went unnoticed: no upload was refused";
  // Once the cluster is whole again, the server writes to the new master: every upload is stored.
  const auto after = load.Since(settled + std::chrono::milliseconds(500));
  EXPECT_GT(after.size(), 0u);
  EXPECT_EQ(CountStatus(after, false), 0u) << "uploads refused after the failover, of " << after.size()
                                            << Refusals(after);
  ExpectEveryAcknowledgedUploadReadsBack(server.Port(), before);
}

TEST(RedisCluster, AnUploadDuringASlotMigrationFollowsAskToTheImportingNode) {
  TempFolder data;
  RedisClusterProcesses cluster(data / "cluster");
  // One shard: the whole board lives in the slot of its hash tag.
  TestLeaderboard server(std::make_unique<RedisLeaderboardStore>(
      std::make_shared<RedisClient>("127.0.0.1", cluster.SeedPort()), RedisLeaderboardStore::Options{}));
  httplib::Client http("127.0.0.1", server.Port());
  const auto rankCount = [&] {
    const auto res = http.Get("/rest/leaderboard/v3/leaderboardStats?points=0&clientVersion=1&hours=48");
    std::string error;
    const auto rank = res && res->status == 200 ? LeaderboardStatsFromJson(res->body, error) : std::nullopt;
    return rank ? rank->overallPlaces : -1;
  };
  ASSERT_EQ(Put(http, Device("before", 300)), 200);

  const std::string slot = std::to_string(RedisKeySlot("{lb0}"));
  const std::vector<ClusterMaster> masters = ClusterMasters(cluster.SeedPort(), std::stoi(slot));
  ASSERT_EQ(masters.size(), 3u);
  const auto source = std::find_if(masters.begin(), masters.end(), [](const auto& m) { return m.servesSlot; });
  ASSERT_NE(source, masters.end());
  const ClusterMaster target = masters[source == masters.begin() ? 1 : 0];
  ASSERT_EQ(AskRedisNode(target.port, {"CLUSTER", "SETSLOT", slot, "IMPORTING", source->id}), "OK\n");
  ASSERT_EQ(AskRedisNode(source->port, {"CLUSTER", "SETSLOT", slot, "MIGRATING", target.id}), "OK\n");
  // Every key of the slot moves over while the slot is still the source's: the source answers ASK.
  std::vector<std::string> migrate = {"MIGRATE", "127.0.0.1", std::to_string(target.port), "", "0", "5000", "KEYS"};
  std::istringstream keys(AskRedisNode(source->port, {"CLUSTER", "GETKEYSINSLOT", slot, "100"}));
  for (std::string key; std::getline(keys, key);) migrate.push_back(key);
  ASSERT_GT(migrate.size(), 7u);
  ASSERT_EQ(AskRedisNode(source->port, migrate), "OK\n");

  // A record whose keys have all moved is written on the importing node; a new record, whose hash
  // is on neither node yet, cannot be written in one transaction until the migration ends.
  EXPECT_EQ(Put(http, Device("before", 350)), 200);
  EXPECT_EQ(RestoredScore(http, "before"), 350);
  EXPECT_EQ(rankCount(), 1);
  EXPECT_EQ(Put(http, Device("new", 400)), 500);

  // The migration ends: the slot is the target's, and the server meets MOVED where it went before.
  for (const ClusterMaster& m : masters)
    ASSERT_EQ(AskRedisNode(m.port, {"CLUSTER", "SETSLOT", slot, "NODE", target.id}), "OK\n");
  EXPECT_EQ(Put(http, Device("new", 400)), 200);
  EXPECT_EQ(RestoredScore(http, "new"), 400);
  EXPECT_EQ(RestoredScore(http, "before"), 350);
  EXPECT_EQ(rankCount(), 2);
}

TEST(LoadBalancer, AServerKilledUnderLoadLosesNoAcknowledgedUpload) {
  TempFolder data;
  RedisProcess redis(data / "redis");
  // Every connection comes from the balancer: neither its connections nor its uploads are one player's.
  const std::vector<std::string> args = {"--redis", "127.0.0.1:" + std::to_string(redis.Port()),
                                         "--connections-per-client", "1000", "--uploads-per-minute", "0"};
  LeaderboardProcess first(data / "first", args);
  LeaderboardProcess second(data / "second", args);
  const int listen = FreeRedisPort();
  int stats = FreeRedisPort();
  while (stats == listen) stats = FreeRedisPort();
  // The deployment example as it is, given loopback ports.
  HaproxyProcess proxy(data / "haproxy", CARDGAME_HAPROXY_CONFIG, listen,
                       {{"LEADERBOARD_LISTEN", "127.0.0.1:" + std::to_string(listen)},
                        {"LEADERBOARD_SERVER1", first.Address()},
                        {"LEADERBOARD_SERVER2", second.Address()},
                        {"LEADERBOARD_STATS", "127.0.0.1:" + std::to_string(stats)}});
  ASSERT_TRUE(WaitFor(
      [&] {
        return HaproxyServerStatus(stats, "servers", "s1") == "UP" && HaproxyServerStatus(stats, "servers", "s2") == "UP";
      },
      std::chrono::seconds(20)))
      << ReadText(proxy.Log());

  UploadLoad load(listen, 4);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  first.Kill();
  const bool takenOut =
      WaitFor([&] { return HaproxyServerStatus(stats, "servers", "s1").starts_with("DOWN"); }, std::chrono::seconds(20));
  const auto out = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  load.Stop();
  ASSERT_TRUE(takenOut) << "the health check did not take the dead server out\n" << ReadText(proxy.Log());
  EXPECT_EQ(HaproxyServerStatus(stats, "servers", "s2"), "UP");

  const auto all = load.Since({});
  const auto after = load.Since(out);
  RecordProperty("uploads", static_cast<int>(all.size()));
  EXPECT_GT(after.size(), 0u);
  EXPECT_EQ(CountStatus(after, false), 0u) << "uploads refused with one server left, of " << after.size()
                                            << Refusals(after);
  // The balancer sends a request that met the dead server to the other one: no client saw the kill.
  EXPECT_EQ(CountStatus(all, false), 0u) << "of " << all.size() << " uploads:" << Refusals(all) << "\n"
                                          << ReadText(proxy.Log());
  ExpectEveryAcknowledgedUploadReadsBack(listen, all);
}
