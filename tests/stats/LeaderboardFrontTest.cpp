// The leaderboard server's front on every engine: attacks spread over many addresses, malformed
// requests, records that only grow, the upload rate, cross-origin answers, and a store that takes
// its time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "Engines.h"
#include "RawSockets.h"
#include "RedisLeaderboardStore.h"
#include "RedisServers.h"
#include "TestServers.h"
#include "stats/PlayerStats.h"

namespace {

const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";
const char* const RANK_QUERY = "/rest/leaderboard/v3/leaderboardStats?points=10&clientVersion=1&hours=48";
// A player from yet another machine than any attacker.
const char* const CANARY = "127.0.9.1";

const auto ENGINES = testing::Values(Engine::Sqlite, Engine::Redis, Engine::RedisCluster);

// A board on the engine, with the servers it needs, for the length of a test.
struct Board {
  TempFolder data;
  std::unique_ptr<RedisProcess> redis;
  std::unique_ptr<RedisClusterProcesses> cluster;
  std::unique_ptr<TestLeaderboard> server;

  explicit Board(Engine e, EventHttpServer::Limits limits = {}, LeaderboardRules rules = {}) {
    std::unique_ptr<LeaderboardStore> store;
    if (e == Engine::Sqlite) {
      store = std::make_unique<SqliteLeaderboardStore>((data / "leaderboard.db").string());
    } else {
      int port = 0;
      if (e == Engine::RedisCluster) {
        cluster = std::make_unique<RedisClusterProcesses>(data / "cluster");
        port = cluster->SeedPort();
      } else {
        redis = std::make_unique<RedisProcess>(data / "redis");
        port = redis->Port();
      }
      auto client = std::make_shared<RedisClient>("127.0.0.1", port);
      const int shards = e == Engine::RedisCluster ? 16 : e == Engine::RedisThreeShards ? 3 : 1;
      store = std::make_unique<RedisLeaderboardStore>(client, RedisLeaderboardStore::Options{.shards = shards});
    }
    server = std::make_unique<TestLeaderboard>(std::move(store), limits, std::move(rules));
  }
  int Port() const { return server->Port(); }
};

// One request from a fresh connection from the given address: the status, or -1 with no answer
// within the time.
int StatusOf(int port, const std::string& request, const char* from = CANARY,
             std::chrono::milliseconds within = std::chrono::seconds(2)) {
  const int fd = ConnectFrom(from, port);
  if (fd < 0) return -1;
  SendAll(fd, request);
  ::shutdown(fd, SHUT_WR);
  bool closed = false;
  const std::string answer = ReadUntilClosed(fd, within, closed);
  ::close(fd);
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return -1;
  return std::stoi(answer.substr(9, 3));
}

std::string Get(const std::string& target, const std::string& headers = "Host: lb\r\n") {
  return "GET " + target + " HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n";
}

// The n-th of many attacking machines: 127.0.1.x, 127.0.2.x, ...
std::string AttackerAddress(int n) { return "127.0." + std::to_string(1 + n / 200) + "." + std::to_string(2 + n % 200); }

// Attackers hold connections from many addresses, each under the share of one address; the
// connections the server closes are opened again.
struct Spread {
  const char* name;
  int addresses;
  int perAddress;
  std::string opening;  // sent at once on every connection
  std::string dribble;  // then a byte of this every 100 ms
};
void PrintTo(const Spread& s, std::ostream* os) { *os << s.name; }

void RunSpread(const Spread& s, int port, const std::atomic<bool>& stop) {
  struct Held {
    int fd = -1;
    size_t sent = 0;
    std::string from;
  };
  std::vector<Held> held;
  for (int a = 0; a < s.addresses; ++a)
    for (int i = 0; i < s.perAddress; ++i) held.push_back({-1, 0, AttackerAddress(a)});
  while (!stop) {
    for (Held& h : held) {
      if (stop) break;
      if (h.fd >= 0) {
        pollfd p{h.fd, POLLIN, 0};
        const bool answered = ::poll(&p, 1, 0) > 0;
        const bool more = !s.dribble.empty() && !answered &&
                          ::send(h.fd, &s.dribble[h.sent % s.dribble.size()], 1, MSG_NOSIGNAL) == 1;
        if (more) ++h.sent;
        if (answered || (!s.dribble.empty() && !more)) {
          ::close(h.fd);
          h.fd = -1;
        }
      }
      if (h.fd < 0) {
        h.fd = ConnectFrom(h.from.c_str(), port);
        h.sent = 0;
        if (h.fd >= 0 && !s.opening.empty()) SendAll(h.fd, s.opening);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const Held& h : held)
    if (h.fd >= 0) ::close(h.fd);
}

class SpreadAttack : public testing::TestWithParam<std::tuple<Engine, Spread>> {};

TEST_P(SpreadAttack, AClientFromAnotherAddressGetsEveryAnswerPromptly) {
  Board board(std::get<0>(GetParam()));
  std::atomic<bool> stop{false};
  std::thread attacker(RunSpread, std::cref(std::get<1>(GetParam())), board.Port(), std::cref(stop));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));

  int answered = 0;
  auto slowest = std::chrono::milliseconds(0);
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (StatusOf(board.Port(), Get(RANK_QUERY)) == 200) ++answered;
    slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop = true;
  attacker.join();
  EXPECT_EQ(answered, 10);
  EXPECT_LT(slowest, std::chrono::milliseconds(1000));
}

const std::string SLOW_HEAD = "GET /rest/leaderboard/v3/leaderboardStats?points=1&hours=48 HTTP/1.1\r\nHost: lb\r\n";
const std::string SLOW_BODY = "PUT /rest/leaderboard/v3/playerStats HTTP/1.1\r\nHost: lb\r\nContent-Length: 4000\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Attacks, SpreadAttack,
    testing::Combine(ENGINES, testing::Values(Spread{"IdleConnections", 40, 15, "", ""},
                                              Spread{"SlowHeads", 20, 10, SLOW_HEAD, "X-Slow: abcdefgh\r\n"},
                                              Spread{"SlowBodies", 20, 10, SLOW_BODY, "{\"scorePoints\":1}"})),
    [](const auto& i) { return EngineName(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name; });

struct Malformed {
  const char* name;
  std::string request;
  int status;
};
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class MalformedRequest : public testing::TestWithParam<std::tuple<Engine, Malformed>> {};

TEST_P(MalformedRequest, IsAnsweredWithItsStatusAndTheServerGoesOn) {
  Board board(std::get<0>(GetParam()));
  EXPECT_EQ(StatusOf(board.Port(), std::get<1>(GetParam()).request), std::get<1>(GetParam()).status);
  EXPECT_EQ(StatusOf(board.Port(), Get(RANK_QUERY)), 200);
}

std::string LongTarget(size_t bytes) { return std::string(RANK_QUERY) + "&x=" + std::string(bytes, 'x'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequest,
    testing::Combine(
        ENGINES,
        testing::Values(Malformed{"HeaderLineWithoutColon", Get(RANK_QUERY, "Host: lb\r\nno colon here\r\n"), 400},
                        Malformed{"Http11WithoutHost", Get(RANK_QUERY, ""), 400},
                        Malformed{"Http10WithoutHost", "GET " + std::string(RANK_QUERY) + " HTTP/1.0\r\n\r\n", 200},
                        Malformed{"UrlOf30KB", Get(LongTarget(30 * 1024)), 414},
                        Malformed{"UrlOf65KB", Get(LongTarget(65 * 1024)), 414},
                        Malformed{"UrlOf1MB", Get(LongTarget(1024 * 1024)), 414},
                        Malformed{"HeadOf20KB", Get(RANK_QUERY, "Host: lb\r\nX-Big: " + std::string(20000, 'b') + "\r\n"), 431},
                        Malformed{"BodyOf20KB",
                                  "PUT " + std::string(PLAYER_STATS) + " HTTP/1.1\r\nHost: lb\r\nContent-Length: 20000\r\n\r\n" +
                                      std::string(20000, ' '),
                                  413},
                        Malformed{"NoMethod", "/rest HTTP/1.1\r\nHost: lb\r\n\r\n", 400},
                        Malformed{"BadVersion", "GET / HTTP/9\r\nHost: lb\r\n\r\n", 400},
                        Malformed{"BadContentLength",
                                  "PUT " + std::string(PLAYER_STATS) + " HTTP/1.1\r\nHost: lb\r\nContent-Length: x\r\n\r\n", 400})),
    [](const auto& i) { return EngineName(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name; });

// A client that asks before it sends its body (as curl does for larger ones) is told to go on.
TEST(ExpectContinue, TheBodyIsAskedForAndTheUploadStored) {
  Board board(Engine::Sqlite);
  const std::string body = R"({"scorePoints":150,"advId":"dev-1","gamesStarted":1,"gamesWon":1})";
  const int fd = ConnectFrom(CANARY, board.Port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "PUT " + std::string(PLAYER_STATS) + " HTTP/1.1\r\nHost: lb\r\nExpect: 100-continue\r\n"
                          "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"));
  std::string got;
  for (int i = 0; i < 40 && got.find("\r\n\r\n") == std::string::npos; ++i) {
    pollfd p{fd, POLLIN, 0};
    char buffer[256];
    if (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
  }
  EXPECT_EQ(got, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(SendAll(fd, body));
  bool closed = false;
  const std::string answer = ReadUntilClosed(fd, std::chrono::seconds(2), closed);
  ::close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_EQ(board.server->Store().FindByAdvId("dev-1")->scorePoints, 150);
}

// A record after ten games, one of them neither won nor lost yet.
PlayerStats Player(const std::string& advId, const std::string& clientId) {
  return {.scorePoints = 500, .advId = advId, .clientId = clientId, .clientVersion = 1, .gamesStarted = 10,
          .gamesWon = 4, .gamesLost = 5};
}

struct Lowering {
  const char* field;
  std::function<void(PlayerStats&)> change;
};
void PrintTo(const Lowering& l, std::ostream* os) { *os << l.field; }

class RecordGrowth : public testing::TestWithParam<std::tuple<Engine, Lowering>> {};

TEST_P(RecordGrowth, AnUploadThatLowersAStoredRecordIsRefusedAndStoresNothing) {
  Board board(std::get<0>(GetParam()));
  httplib::Client http("127.0.0.1", board.Port());
  // Under its advId, and one kept under its clientId alone.
  for (const PlayerStats& stored : {Player("dev-1", "guid-1"), Player("", "guid-2")}) {
    ASSERT_EQ(http.Put(PLAYER_STATS, ToJson(stored), "application/json")->status, 200);
    PlayerStats lower = stored;
    // One more game, but one field set back.
    lower.gamesStarted += 1;
    lower.gamesLost += 1;
    lower.scorePoints += 10;
    std::get<1>(GetParam()).change(lower);
    const auto res = http.Put(PLAYER_STATS, ToJson(lower), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409);
    EXPECT_NE(res->body.find(std::get<1>(GetParam()).field), std::string::npos) << res->body;
    const auto kept = board.server->Store().FindByKey(LeaderboardStore::RecordKey(stored));
    ASSERT_TRUE(kept);
    PlayerStats expected = stored;
    expected.lastActivityTimestamp = board.server->nowMs;
    EXPECT_EQ(*kept, expected) << "nothing was stored";
    // The same record again, and one that grows, are welcome.
    EXPECT_EQ(http.Put(PLAYER_STATS, ToJson(stored), "application/json")->status, 200);
    PlayerStats grown = stored;
    grown.gamesStarted += 1;
    grown.gamesWon += 1;
    EXPECT_EQ(http.Put(PLAYER_STATS, ToJson(grown), "application/json")->status, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RecordGrowth,
    testing::Combine(ENGINES, testing::Values(Lowering{"gamesStarted", [](PlayerStats& s) { s.gamesStarted -= 2; s.gamesLost -= 2; }},
                                              Lowering{"gamesWon", [](PlayerStats& s) { s.gamesWon -= 1; }},
                                              Lowering{"gamesLost", [](PlayerStats& s) { s.gamesLost -= 2; }},
                                              Lowering{"scorePoints", [](PlayerStats& s) { s.scorePoints -= 11; }})),
    [](const auto& i) { return EngineName(std::get<0>(i.param)) + "_" + std::get<1>(i.param).field; });

TEST(UploadRate, AnAddressBeyondItsUploadsPerMinuteGets429UntilTimeRefillsIt) {
  Board board(Engine::Sqlite, {}, LeaderboardRules{.allowedOrigins = {}, .uploadsPerMinute = 3});
  std::string body = ToJson(Player("dev-1", ""));
  const std::string put = "PUT " + std::string(PLAYER_STATS) + " HTTP/1.1\r\nHost: lb\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StatusOf(board.Port(), put), 200) << i;
  EXPECT_EQ(StatusOf(board.Port(), put), 429);
  EXPECT_EQ(StatusOf(board.Port(), Get(RANK_QUERY)), 200) << "only uploads are counted";
  EXPECT_EQ(StatusOf(board.Port(), put, "127.0.9.2"), 200) << "another address has its own";
  board.server->nowMs += 20'000;
  EXPECT_EQ(StatusOf(board.Port(), put), 200) << "a third of a minute gives one back";
  EXPECT_EQ(StatusOf(board.Port(), put), 429);
}

struct CrossOrigin {
  const char* name;
  std::string request;
  int status;
  std::vector<std::string> present;  // header lines the answer has
  bool anyCors;                      // whether it may have any Access-Control header
};
void PrintTo(const CrossOrigin& c, std::ostream* os) { *os << c.name; }

class CrossOriginAnswer : public testing::TestWithParam<CrossOrigin> {};

TEST_P(CrossOriginAnswer, OnlyTheAllowedOriginsGetTheHeaders) {
  Board board(Engine::Sqlite, {}, LeaderboardRules{.allowedOrigins = {"https://play.example", "http://localhost:8080"}});
  const int fd = ConnectFrom(CANARY, board.Port());
  ASSERT_GE(fd, 0);
  SendAll(fd, GetParam().request);
  bool closed = false;
  const std::string answer = ReadUntilClosed(fd, std::chrono::seconds(2), closed);
  ::close(fd);
  ASSERT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(GetParam().status))) << answer;
  for (const std::string& line : GetParam().present) EXPECT_NE(answer.find("\r\n" + line + "\r\n"), std::string::npos) << line;
  if (!GetParam().anyCors) {
    EXPECT_EQ(answer.find("Access-Control-"), std::string::npos) << answer;
  }
}

const std::string PREFLIGHT = "OPTIONS " + std::string(PLAYER_STATS) +
                              " HTTP/1.1\r\nHost: lb\r\nAccess-Control-Request-Method: PUT\r\n"
                              "Access-Control-Request-Headers: content-type\r\nConnection: close\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossOriginAnswer,
    testing::Values(
        CrossOrigin{"PreflightFromAnAllowedOrigin",
                    PREFLIGHT + "Origin: https://play.example\r\n\r\n",
                    204,
                    {"Access-Control-Allow-Origin: https://play.example", "Access-Control-Allow-Methods: GET, PUT",
                     "Access-Control-Allow-Headers: Content-Type", "Vary: Origin"},
                    true},
        CrossOrigin{"PreflightFromTheSecondAllowedOrigin",
                    PREFLIGHT + "Origin: http://localhost:8080\r\n\r\n",
                    204,
                    {"Access-Control-Allow-Origin: http://localhost:8080"},
                    true},
        CrossOrigin{"PreflightFromAnotherOrigin", PREFLIGHT + "Origin: https://evil.example\r\n\r\n", 403, {}, false},
        CrossOrigin{"PreflightFromALookalikeOrigin", PREFLIGHT + "Origin: https://play.example.evil\r\n\r\n", 403, {}, false},
        CrossOrigin{"RankFromAnAllowedOrigin",
                    Get(RANK_QUERY, "Host: lb\r\nOrigin: https://play.example\r\n"),
                    200,
                    {"Access-Control-Allow-Origin: https://play.example"},
                    true},
        CrossOrigin{"RankFromAnotherOrigin", Get(RANK_QUERY, "Host: lb\r\nOrigin: https://evil.example\r\n"), 200, {}, false},
        CrossOrigin{"RankWithoutOrigin", Get(RANK_QUERY), 200, {}, false}),
    [](const testing::TestParamInfo<CrossOrigin>& i) { return std::string(i.param.name); });

// A store whose ranks wait until the test lets them go.
class HeldStore : public LeaderboardStore {
 public:
  explicit HeldStore(std::unique_ptr<LeaderboardStore> inner) : inner_(std::move(inner)) {}
  PlayerStats Put(PlayerStats record, int64_t nowMs) override { return inner_->Put(std::move(record), nowMs); }
  std::optional<PlayerStats> FindByAdvId(std::string_view advId) override { return inner_->FindByAdvId(advId); }
  std::optional<PlayerStats> FindByKey(std::string_view key) override { return inner_->FindByKey(key); }
  LeaderboardStats Rank(int64_t points, int64_t hours, int64_t nowMs) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    return inner_->Rank(points, hours, nowMs);
  }
  void AwaitWaiting(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return waiting_ >= n; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::unique_ptr<LeaderboardStore> inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool released_ = false;
};

TEST(SlowStore, HoldsUpOnlyTheRequestsThatWaitForItAndTurnsAwayWhatNoWorkerCanTake) {
  TempFolder data;
  auto held = std::make_unique<HeldStore>(std::make_unique<SqliteLeaderboardStore>((data / "lb.db").string()));
  HeldStore& store = *held;
  EventHttpServer::Limits limits;
  limits.workers = 1;
  limits.queuedRequests = 1;
  auto server = std::make_unique<TestLeaderboard>(std::move(held), limits);
  const int port = server->Port();
  // One rank holds the only worker, a second waits for it.
  int first = 0;
  int second = 0;
  std::thread a([&] { first = StatusOf(port, Get(RANK_QUERY), "127.0.9.3", std::chrono::seconds(10)); });
  store.AwaitWaiting(1);
  std::thread b([&] { second = StatusOf(port, Get(RANK_QUERY), "127.0.9.4", std::chrono::seconds(10)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(StatusOf(port, Get(RANK_QUERY)), 503) << "no worker and no room to wait";
  EXPECT_EQ(StatusOf(port, Get(RANK_QUERY, "Host: lb\r\nno colon\r\n")), 400) << "the loop reads on";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

  store.Release();
  a.join();
  b.join();
  EXPECT_EQ(first, 200);
  EXPECT_EQ(second, 200);
  server.reset();
}

}  // namespace
