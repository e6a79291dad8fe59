#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <tuple>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "Engines.h"
#include "RedisLeaderboardStore.h"
#include "RedisServers.h"
#include "TestServers.h"
#include "runtime/http/Http.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

// Handed to posix_spawn below, so that the program inherits the environment of the test.
extern char** environ;

namespace {

constexpr int64_t HOUR_MS = 3600 * 1000;
const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";

// Leaves lastActivityTimestamp alone, because the server stamps an upload with its own time. The
// counters agree with each other: 1 won and 2 lost of 3 started.
PlayerStats Player(const std::string& advId, const std::string& clientId, int64_t score) {
  PlayerStats s;
  s.advId = advId;
  s.clientId = clientId;
  s.scorePoints = score;
  s.clientVersion = 1;
  s.gamesStarted = 3;
  s.gamesWon = 1;
  s.gamesLost = 2;
  return s;
}

// Used by the instantiations further down. Objects at namespace scope are initialised from top to
// bottom within a file, so this must stay above them.
const auto ENGINES = testing::Values(Engine::Sqlite, Engine::Redis, Engine::RedisThreeShards);

struct ServerTest : testing::Test {
  TempFolder data;
  Engine engine = Engine::Sqlite;
  std::unique_ptr<RedisProcess> redis;
  std::unique_ptr<TestLeaderboard> server;
  std::unique_ptr<httplib::Client> http;

  void Open(Engine e, EventHttpServer::Limits limits = {}) {
    engine = e;
    if (e != Engine::Sqlite) redis = std::make_unique<RedisProcess>(data / "redis");
    server = std::make_unique<TestLeaderboard>(NewStore(), limits);
    http = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
  }
  // Another store on the same records, as a second server process would have.
  std::unique_ptr<LeaderboardStore> NewStore() {
    if (engine == Engine::Sqlite) return std::make_unique<SqliteLeaderboardStore>((data / "leaderboard.db").string());
    RedisLeaderboardStore::Options options;
    options.shards = engine == Engine::RedisThreeShards ? 3 : 1;
    return std::make_unique<RedisLeaderboardStore>(std::make_shared<RedisClient>("127.0.0.1", redis->Port()), options);
  }

  int Upload(const PlayerStats& s) {
    const auto res = http->Put(PLAYER_STATS, ToJson(s), "application/json");
    // -1 stands for no answer at all, so a comparison with 200 fails plainly and no empty result
    // is dereferenced.
    return res ? res->status : -1;
  }
  // Uploads a record as it was stamped that many hours before the server's now.
  void UploadAged(const PlayerStats& s, int64_t hoursAgo) {
    const int64_t now = server->nowMs;
    // The server stamps uploads with nowMs, so moving that clock back ages the record: 47 hours
    // put the stamp 169,200,000 ms in the past. Afterwards the clock returns, so that later
    // questions are asked from the present.
    server->nowMs = now - hoursAgo * HOUR_MS;
    ASSERT_EQ(Upload(s), 200);
    server->nowMs = now;
  }
  std::optional<LeaderboardStats> Rank(int64_t points, int hours) {
    const auto res =
        http->Get("/rest/leaderboard/v3/leaderboardStats?points=" + std::to_string(points) + "&clientVersion=1&hours=" +
                  std::to_string(hours));
    // An empty optional equals no LeaderboardStats, so callers can compare the result directly and
    // a failed request shows up as a mismatch.
    if (!res || res->status != 200) return std::nullopt;
    std::string error;
    return LeaderboardStatsFromJson(res->body, error);
  }
  std::optional<PlayerStats> Restore(const std::string& advId, int expectedStatus = 200) {
    // The advId may hold quotes, spaces or semicolons, which have to be escaped to arrive as one
    // query value.
    const auto res = http->Get(std::string(PLAYER_STATS) + "?advId=" + runtime::EscapeQueryValue(advId));
    EXPECT_TRUE(res && res->status == expectedStatus) << (res ? res->status : -1);
    if (!res || res->status != 200) return std::nullopt;
    std::string error;
    return PlayerStatsFromJson(res->body, error);
  }
};

class EngineTest : public ServerTest, public testing::WithParamInterface<Engine> {
  void SetUp() override { Open(GetParam()); }
};

}  // namespace

// Runs all tests of EngineTest once per engine, including those defined further down.
INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ENGINES, [](const auto& i) { return EngineName(i.param); });

struct RankCase {
  int64_t points;
  int hours;
  LeaderboardStats expected;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.points << " points in " << c.hours << " hours"; }

// On each engine the board holds a with 500 points from now, b with 300 from 1 hour ago, c with
// 300 from 47 hours ago and d with 900 from 50 hours ago. A range of 48 hours thus covers a, b and
// c, 72 hours cover all four, and 2 hours only a and b.
class ServerRank : public ServerTest, public testing::WithParamInterface<std::tuple<Engine, RankCase>> {
  void SetUp() override {
    Open(std::get<0>(GetParam()));
    UploadAged(Player("a", "", 500), 0);
    UploadAged(Player("b", "", 300), 1);
    UploadAged(Player("c", "", 300), 47);
    UploadAged(Player("d", "", 900), 50);
  }
};

TEST_P(ServerRank, PlacesThePointsAmongTheRecordsActiveInTheTimeRange) {
  const RankCase& c = std::get<1>(GetParam());
  EXPECT_EQ(Rank(c.points, c.hours), c.expected);
}

// Expected values are points, place, number of records and points to the next rank. The place is
// one more than the number of records with a strictly higher score, so 300 points share place 2
// with b and c. The last value is what it takes to pass the nearest higher score: 400 points need
// 500 - 400 + 1 = 101. It is 0 when nobody is above, even when level with the best.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRank,
    testing::Combine(ENGINES,
                     testing::Values(RankCase{1000, 48, {1000, 1, 3, 0}},  // above everyone
                                     RankCase{500, 48, {500, 1, 3, 0}},    // level with the best
                                     RankCase{400, 48, {400, 2, 3, 101}}, RankCase{300, 48, {300, 2, 3, 201}},
                                     RankCase{0, 48, {0, 4, 3, 301}},
                                     RankCase{400, 72, {400, 3, 4, 101}},  // the old record counts again
                                     RankCase{400, 2, {400, 2, 2, 101}}, RankCase{-5, 48, {-5, 4, 3, 306}},
                                     // beyond every score a record may hold, either way
                                     RankCase{int64_t{1} << 60, 48, {int64_t{1} << 60, 1, 3, 0}},
                                     RankCase{-(int64_t{1} << 60), 48, {-(int64_t{1} << 60), 4, 3, (int64_t{1} << 60) + 301}})),
    [](const auto& i) { return EngineName(std::get<0>(i.param)) + "_" + std::to_string(i.index); });

TEST_P(EngineTest, AnImportStampsEachRecordWithItsOwnTime) {
  const int64_t now = server->nowMs;
  // Goes to the store directly, past the HTTP upload that would stamp both with the present. At 48
  // hours only a counts, giving 500 + 1 = 501 points to go; at 51 hours b joins and is the nearest
  // at 301.
  server->Store().PutMany({{Player("a", "", 500), now - HOUR_MS}, {Player("b", "", 300), now - 50 * HOUR_MS}});
  EXPECT_EQ(Rank(0, 48), (LeaderboardStats{0, 2, 1, 501}));
  EXPECT_EQ(Rank(0, 51), (LeaderboardStats{0, 3, 2, 301}));
  EXPECT_EQ(Restore("b")->lastActivityTimestamp, now - 50 * HOUR_MS);
}

// Records leave the window while the board is in use, between two questions.
TEST_P(EngineTest, RecordsLeaveTheWindowAsTimeGoesOn) {
  UploadAged(Player("a", "", 500), 0);
  UploadAged(Player("b", "", 300), 1);
  UploadAged(Player("c", "", 300), 47);
  UploadAged(Player("d", "", 900), 50);
  EXPECT_EQ(Rank(0, 48), (LeaderboardStats{0, 4, 3, 301}));
  // The ages are now 24 hours for a, 25 for b, 71 for c and 74 for d. No upload happens in
  // between, so the window has to be brought up to date by the question itself.
  server->nowMs += 24 * HOUR_MS;
  EXPECT_EQ(Rank(0, 48), (LeaderboardStats{0, 3, 2, 301})) << "c has left the window";
  EXPECT_EQ(Rank(0, 100), (LeaderboardStats{0, 5, 4, 301})) << "a longer range still holds c and d";
  // c comes back with a new upload.
  ASSERT_EQ(Upload(Player("c", "", 1000)), 200);
  // Only c with its new 1000 points is above 600, hence place 2 and 401 points to go. d with 900
  // must stay out of the window, or the place would be 3.
  EXPECT_EQ(Rank(600, 48), (LeaderboardStats{600, 2, 3, 401}));
}

TEST_P(EngineTest, RankOfAnEmptyBoardIsFirstOfNone) { EXPECT_EQ(Rank(10, 48), (LeaderboardStats{10, 1, 0, 0})); }

TEST_P(EngineTest, StoresOneStampedRecordPerAdvIdElseClientId) {
  ASSERT_EQ(Upload(Player("dev-1", "guid-1", 150)), 200);
  server->nowMs += 5000;
  ASSERT_EQ(Upload(Player("dev-1", "guid-1", 170)), 200);
  PlayerStats expected = Player("dev-1", "guid-1", 170);
  // The stamp must be that of the second upload, 5 seconds after the first, which shows that the
  // whole record was replaced.
  expected.lastActivityTimestamp = server->nowMs;
  EXPECT_EQ(Restore("dev-1"), expected);

  // Without an advId the record is kept under its clientId, and no advId restores it.
  ASSERT_EQ(Upload(Player("", "guid-2", 400)), 200);
  ASSERT_EQ(Upload(Player("", "guid-2", 420)), 200);
  EXPECT_EQ(Restore("guid-2", 404), std::nullopt);
  // Four uploads under two identities leave two records.
  EXPECT_EQ(Rank(0, 48)->overallPlaces, 2);
}

TEST_P(EngineTest, OutsideTextReachesTheDatabaseOnlyAsData) {
  const std::string tricky = "x' OR '1'='1'; DROP TABLE player_stats; --";
  ASSERT_EQ(Upload(Player("plain", "", 10)), 200);
  // Only "plain" is stored so far. If the text became part of a statement, its OR condition could
  // match that record and the answer would be 200 instead of 404.
  EXPECT_EQ(Restore(tricky, 404), std::nullopt);
  ASSERT_EQ(Upload(Player(tricky, "", 20)), 200);
  EXPECT_EQ(Restore(tricky)->advId, tricky);
  EXPECT_EQ(Rank(0, 48)->overallPlaces, 2);
}

TEST_P(EngineTest, RecordsOutliveTheServer) {
  ASSERT_EQ(Upload(Player("dev-1", "", 150)), 200);
  // A second store reads the record while the server still has the first one open, so the answer
  // must come from the shared database and not from the memory of the first.
  const auto reopened = NewStore();
  EXPECT_EQ(reopened->FindByAdvId("dev-1")->scorePoints, 150);
}

struct BadRequest {
  const char* name;
  const char* method;
  std::string target;
  std::string body;
  int status;
};

void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

class ServerRefuses : public ServerTest, public testing::WithParamInterface<std::tuple<Engine, BadRequest>> {
  void SetUp() override { Open(std::get<0>(GetParam())); }
};

TEST_P(ServerRefuses, WhatIsNotAnExchange) {
  const BadRequest& c = std::get<1>(GetParam());
  // The method is made a std::string so that its text is compared and not two pointers. Any method
  // other than PUT is sent as GET, and the body is then ignored.
  const auto res = std::string(c.method) == "PUT" ? http->Put(c.target, c.body, "application/json") : http->Get(c.target);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, c.status);
  EXPECT_EQ(Rank(0, 48)->overallPlaces, 0) << "nothing was stored";
}

// A std::string, so that the queries below can be appended with +, and defined above the
// instantiation because that is evaluated later in the same file.
const std::string RANK = "/rest/leaderboard/v3/leaderboardStats";

// The 14 requests run on each of the three engines. The status tells the reasons apart: 400 for
// content that makes no sense, 413 for a body of over 20,000 bytes, 414 for a query of over 9,000
// and 404 for an unknown path. A parameter given twice is refused, too, and neither value is
// picked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRefuses,
    testing::Combine(ENGINES, testing::Values(BadRequest{"BrokenJson", "PUT", PLAYER_STATS, R"({"scorePoints":)", 400},
                    BadRequest{"NotAnObject", "PUT", PLAYER_STATS, "[1]", 400},
                    BadRequest{"EmptyBody", "PUT", PLAYER_STATS, "", 400},
                    BadRequest{"NoIdentity", "PUT", PLAYER_STATS, R"({"scorePoints":5,"advId":"","clientId":""})", 400},
                    BadRequest{"TooLarge", "PUT", PLAYER_STATS, "{\"advId\":\"" + std::string(20000, 'a') + "\"}", 413},
                    BadRequest{"RestoreWithoutAdvId", "GET", PLAYER_STATS, "", 400},
                    BadRequest{"RestoreWithEmptyAdvId", "GET", std::string(PLAYER_STATS) + "?advId=", "", 400},
                    BadRequest{"RankWithoutPoints", "GET", RANK + "?clientVersion=1&hours=48", "", 400},
                    BadRequest{"RankWithWordPoints", "GET", RANK + "?points=lots&clientVersion=1&hours=48", "", 400},
                    BadRequest{"RankWithNoHours", "GET", RANK + "?points=1&clientVersion=1&hours=0", "", 400},
                    BadRequest{"RankWithTwoPoints", "GET", RANK + "?points=1&points=2&hours=48", "", 400},
                    BadRequest{"RankWithWordVersion", "GET", RANK + "?points=1&clientVersion=x&hours=48", "", 400},
                    BadRequest{"UriTooLong", "GET", RANK + "?points=1&hours=48&x=" + std::string(9000, 'x'), "", 414},
                    BadRequest{"UnknownPath", "GET", "/rest/leaderboard/v2/leaderboardStats?points=1&hours=48", "", 404})),
    [](const auto& i) { return EngineName(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name; });

TEST_P(EngineTest, LogsOneLinePerRequestWithoutTheQuery) {
  Upload(Player("dev-1", "", 150));
  Restore("dev-1");
  Restore("nobody", 404);
  http->Put(PLAYER_STATS, "nope", "application/json");
  std::vector<std::string> expected = {
      "127.0.0.1 \"PUT /rest/leaderboard/v3/playerStats\" 200 " + std::to_string(ToJson(Player("dev-1", "", 150)).size() + 12),
      "127.0.0.1 \"GET /rest/leaderboard/v3/playerStats\" 200",
      "127.0.0.1 \"GET /rest/leaderboard/v3/playerStats\" 404 0",
      "127.0.0.1 \"PUT /rest/leaderboard/v3/playerStats\" 400 21 refused: the body is not JSON",
  };
  // Each line is written after its answer has gone out, on whichever worker served it: the lines
  // may come late and in any order. Wait for as many as there were requests, then match each.
  auto log = server->Log();
  // Waits at most 500 times 10 ms, about 5 seconds, and stops as soon as enough lines are there.
  for (int wait = 0; wait < 500 && log.size() < expected.size(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = server->Log();
  }
  ASSERT_EQ(log.size(), expected.size()) << testing::PrintToString(log);
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("dev-1"), std::string::npos) << line;
    // Expected texts are only the beginnings of lines, so whatever follows them in the log is left
    // open.
    const auto match = std::find_if(expected.begin(), expected.end(), [&](const std::string& e) { return line.starts_with(e); });
    if (match == expected.end()) {
      ADD_FAILURE() << "unexpected line: " << line;
    } else {
      // Each expectation is used up by one line; a line logged twice would find nothing left to
      // match.
      expected.erase(match);
    }
  }
}

TEST(ListenAddress, ParsesHostAndPort) {
  // Port 0 is valid and asks the system for a free port. In the next case the brackets keep the
  // colons of an IPv6 address apart from the one before the port, and are not part of the host.
  EXPECT_EQ(ParseListenAddress("127.0.0.1:0")->port, 0);
  EXPECT_EQ(ParseListenAddress("[::1]:8765")->host, "::1");
  EXPECT_EQ(ParseListenAddress("localhost:80")->host, "localhost");
  // In turn: no port, an empty host, an empty port, a word, one more than the largest port 65535,
  // and a negative number.
  for (const char* bad : {"127.0.0.1", ":80", "host:", "host:http", "host:65536", "host:-1"})
    EXPECT_EQ(ParseListenAddress(bad), std::nullopt) << bad;
}

namespace {

// The server program as a person runs it, with its standard output on a pipe.
struct Program {
  // -1 means that there is no process to signal or wait for: the start failed, or Wait has already
  // collected the exit status.
  pid_t pid = -1;
  int out = -1;

  explicit Program(std::vector<std::string> args) {
    // The program's path must go in before the pointers are taken, since inserting moves the
    // strings. args is a copy of its own because argv needs writable text that lives until the
    // spawn.
    args.insert(args.begin(), CARDGAME_LEADERBOARD);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // posix_spawn returns an error number and need not leave a usable pid on failure, so pid is
    // set back to -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end. Otherwise the pipe would never report its
    // end after the program exits, and FirstLine would wait out its timeout.
    close(fds[1]);
    out = fds[0];
  }
  ~Program() {
    // The check is essential: kill with a pid of -1 signals every process the user may signal. The
    // wait after the kill collects the child, so no zombie is left behind.
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }

  // The first line of its output, or "" when none came within 10 seconds.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos) {
      pollfd p{out, POLLIN, 0};
      // A program that ends without printing closes the pipe, so read returns 0 and the answer is
      // "" at once. Reading byte by byte leaves everything after the first line in the pipe.
      if (poll(&p, 1, 10000) <= 0 || read(out, &c, 1) != 1) return "";
      line += c;
    }
    line.pop_back();
    return line;
  }
  // Its exit status, or -1 when it did not end within 10 seconds.
  int Wait() {
    if (pid <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // The pid is free for reuse once the status is collected, so the destructor must no longer
        // signal it.
        pid = -1;
        // Death by a signal is reported as in a shell, 128 plus its number: SIGTERM gives 143,
        // which no test here can mistake for a clean exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }
};

}  // namespace

TEST(LeaderboardProgram, ServesOnTheFreePortItPrintsAndStopsOnSigterm) {
  TempFolder data;
  Program p({"--listen", "127.0.0.1:0", "--db", (data / "lb.db").string()});
  const std::string line = p.FirstLine();
  const std::string prefix = "Listening on http://127.0.0.1:";
  ASSERT_TRUE(line.starts_with(prefix)) << line;
  const int port = std::stoi(line.substr(prefix.size()));
  ASSERT_GT(port, 0);
  ASSERT_GT(p.pid, 0);

  httplib::Client http("127.0.0.1", port);
  const auto res = http.Get("/rest/leaderboard/v3/leaderboardStats?points=7&clientVersion=1&hours=48");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"points":7,"place":1,"overallPlaces":0,"pointsUntilNextRank":0})");
  // Closes the test's own connection before the signal, so that it cannot hold up the shutdown.
  http.stop();

  kill(p.pid, SIGTERM);
  EXPECT_EQ(p.Wait(), 0);
}

TEST(LeaderboardProgram, RefusesBadArguments) {
  TempFolder data;
  const std::string db = (data / "lb.db").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "127.0.0.1:0"},  // no database
      {"--listen", "nohost", "--db", db},
      {"--db"},
      {"--port", "1", "--db", db},
      {"--db", db, "--redis", "127.0.0.1:6379"},  // two places
      {"--redis", "127.0.0.1:0"},
      {"--db", db, "--workers", "0"},
      {"--db", db, "--connections-per-client", "many"},
  };
  for (const auto& args : cases) {
    // A program that wrongly accepted its arguments would keep serving: Wait then gives -1 after
    // 10 seconds and the destructor kills the process at the end of the round.
    Program p(args);
    EXPECT_EQ(p.Wait(), 2) << args[0];
  }
  // These arguments are well formed, but the folder "missing" does not exist and SQLite does not
  // create folders. Failing at start gives status 1, apart from the 2 for bad arguments.
  Program unopenable({"--listen", "127.0.0.1:0", "--db", (data / "missing" / "lb.db").string()});
  EXPECT_EQ(unopenable.Wait(), 1);
  Program unreachable({"--listen", "127.0.0.1:0", "--redis", "127.0.0.1:" + std::to_string(FreeRedisPort())});
  EXPECT_EQ(unreachable.Wait(), 1);
}

TEST(RedisEngine, AnAcknowledgedUploadSurvivesAKillOfRedis) {
  TempFolder data;
  RedisProcess redis(data / "redis");
  TestLeaderboard server(std::make_unique<RedisLeaderboardStore>(std::make_shared<RedisClient>("127.0.0.1", redis.Port()),
                                                                 RedisLeaderboardStore::Options{}));
  httplib::Client http("127.0.0.1", server.Port());
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(http.Put(PLAYER_STATS, ToJson(Player("dev-" + std::to_string(i), "", 100 + i)), "application/json")->status,
              200);

  redis.Kill();
  // While Redis is down the server answers with an error instead of a made-up record.
  const auto down = http.Get(std::string(PLAYER_STATS) + "?advId=dev-1");
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 500);
  // The server still holds the client made with the original port, so Redis has to come back there
  // and with the same data, and that client has to reconnect.
  ASSERT_TRUE(redis.Start());

  for (int i = 0; i < 20; ++i) {
    const auto res = http.Get(std::string(PLAYER_STATS) + "?advId=dev-" + std::to_string(i));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << "dev-" << i << " was lost";
    std::string error;
    EXPECT_EQ(PlayerStatsFromJson(res->body, error)->scorePoints, 100 + i);
  }
  const auto rank = http.Get("/rest/leaderboard/v3/leaderboardStats?points=110&clientVersion=1&hours=48");
  ASSERT_TRUE(rank);
  // The scores run from 100 to 119. Above 110 lie the nine from 111 to 119, hence place 10, and
  // passing 111 takes 2 points.
  EXPECT_EQ(rank->body, R"({"points":110,"place":10,"overallPlaces":20,"pointsUntilNextRank":2})");
}

namespace {

// The rank answer of the server on port, as its JSON text.
std::string RankText(int port, int64_t points, int hours = 48) {
  httplib::Client http("127.0.0.1", port);
  const auto res = http.Get("/rest/leaderboard/v3/leaderboardStats?points=" + std::to_string(points) +
                            "&clientVersion=1&hours=" + std::to_string(hours));
  // Status and body go into one text, so a refusal or a missing answer differs from any expected
  // rank and is shown in the failure message.
  return res ? std::to_string(res->status) + " " + res->body : "no answer";
}

int ProgramPort(Program& p) {
  // Takes the line out of the pipe, so it can be called only once for a program; it also waits
  // until the server has started.
  const std::string line = p.FirstLine();
  const std::string prefix = "Listening on http://127.0.0.1:";
  return line.starts_with(prefix) ? std::stoi(line.substr(prefix.size())) : -1;
}

// Uploads players 0..count-1 with scores 10, 20, ..., alternating between the servers on ports.
void UploadPlayers(const std::vector<int>& ports, int count) {
  for (int i = 0; i < count; ++i) {
    // With two ports the even players go to the first server and the odd ones to the second.
    httplib::Client http("127.0.0.1", ports[static_cast<size_t>(i) % ports.size()]);
    const auto res = http.Put(PLAYER_STATS, ToJson(Player("dev-" + std::to_string(i), "", 10 * (i + 1))),
                              "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
  }
}

// What any server must answer for count players scored 10, 20, ... and these points.
std::string ExpectedRank(int count, int64_t points) {
  // For 30 players and 155 points, 155 / 10 = 15 players are not above, so 15 are and the place is
  // 16. The limits cover points beyond either end: 1000 would give -70 and becomes 0.
  const int64_t above = std::max<int64_t>(0, std::min<int64_t>(count, count - points / 10));
  LeaderboardStats r;
  r.points = points;
  r.place = static_cast<int32_t>(above + 1);
  r.overallPlaces = count;
  // The lowest score above belongs to the player with number count - above, counted from 0. In the
  // example that is (30 - 15 + 1) * 10 = 160, so 160 - 155 + 1 = 6 points are needed.
  if (above > 0) r.pointsUntilNextRank = (count - above + 1) * 10 - points + 1;
  return "200 " + ToJson(r);
}

}  // namespace

TEST(RedisEngine, TwoServerProcessesOnOneRedisGiveTheSameAnswers) {
  TempFolder data;
  RedisProcess redis(data / "redis");
  const std::string address = "127.0.0.1:" + std::to_string(redis.Port());
  Program first({"--listen", "127.0.0.1:0", "--redis", address});
  Program second({"--listen", "127.0.0.1:0", "--redis", address});
  const std::vector<int> ports = {ProgramPort(first), ProgramPort(second)};
  ASSERT_GT(ports[0], 0);
  ASSERT_GT(ports[1], 0);

  UploadPlayers(ports, 30);
  // The points cover below the lowest score, level with one, between two, level with the best and
  // beyond it.
  for (const int64_t points : {0, 5, 10, 155, 160, 300, 301, 1000}) {
    EXPECT_EQ(RankText(ports[0], points), ExpectedRank(30, points)) << points;
    EXPECT_EQ(RankText(ports[1], points), RankText(ports[0], points)) << points;
  }
  // A record uploaded through one is restored through the other.
  httplib::Client http("127.0.0.1", ports[0]);
  // dev-1 has an odd number and was therefore uploaded through the second server.
  const auto res = http.Get(std::string(PLAYER_STATS) + "?advId=dev-1");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST(RedisEngine, AServerRefusesABoardMadeWithAnotherNumberOfShards) {
  TempFolder data;
  RedisProcess redis(data / "redis");
  const std::string address = "127.0.0.1:" + std::to_string(redis.Port());
  {
    // The block ends this program before the next one starts, so the refusal below must come from
    // what the board left in Redis. Another prefix on the same Redis is a board of its own and may
    // have 4 shards.
    Program first({"--listen", "127.0.0.1:0", "--redis", address, "--redis-shards", "3"});
    ASSERT_GT(ProgramPort(first), 0);
  }
  Program other({"--listen", "127.0.0.1:0", "--redis", address, "--redis-shards", "4"});
  EXPECT_EQ(other.Wait(), 1);
  Program anotherBoard({"--listen", "127.0.0.1:0", "--redis", address, "--redis-shards", "4", "--redis-prefix", "other:"});
  EXPECT_GT(ProgramPort(anotherBoard), 0);
}

TEST(RedisEngine, AThreeNodeClusterServesTheRank) {
  TempFolder data;
  // Declared before the cluster because the callback given to its constructor fills it in.
  std::shared_ptr<RedisClient> early;
  RedisClusterProcesses cluster(data / "cluster", [&](int seedPort) {
    // A client that met the cluster before its slots were assigned knows no owners: whatever it
    // sends to the wrong node comes back MOVED, and it must find its way from there.
    early = std::make_shared<RedisClient>("127.0.0.1", seedPort);
  });
  // The program finds out by itself that it talks to a cluster, and spreads the board over shards.
  Program server({"--listen", "127.0.0.1:0", "--redis", "127.0.0.1:" + std::to_string(cluster.SeedPort())});
  const int port = ProgramPort(server);
  ASSERT_GT(port, 0);

  UploadPlayers({port}, 30);
  for (const int64_t points : {0, 5, 10, 155, 160, 300, 301, 1000})
    EXPECT_EQ(RankText(port, points), ExpectedRank(30, points)) << points;
  // All uploads are only moments old, so the longer range has to give the same answer although it
  // is not the window of 48 hours.
  EXPECT_EQ(RankText(port, 155, 72), ExpectedRank(30, 155)) << "a range other than the window";
  const std::vector<long long> keys = cluster.KeysPerNode(data.Path());
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](long long k) { return k > 0; }), 3)
      << "the board is spread over every node";

  // Opens the program's own board through the early client, so prefix and shards have to match
  // what the program uses by default. The time comes from the system clock because the program
  // stamps the uploads with real time.
  RedisLeaderboardStore board(early, {.prefix = "cardgame:lb:", .shards = 16, .windowHours = 48});
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  EXPECT_EQ("200 " + ToJson(board.Rank(155, 48, now)), ExpectedRank(30, 155));
  // Player 7 was given 10 * (7 + 1) = 80 points.
  EXPECT_EQ(board.FindByAdvId("dev-7")->scorePoints, 80);
  // Started from a single address, the client has learned of all three nodes by now.
  EXPECT_EQ(early->NodeCount(), 3u);
}

// A slot is the CRC16 of the key modulo 16384. Keys with the same text between braces share a
// slot, which lets a cluster handle them together in one command.
TEST(RedisKeySlot, IsTheClusterSlotOfTheKeyOrOfItsHashTag) {
  EXPECT_EQ(RedisKeySlot("123456789"), 12739);  // the checksum's own check value
  EXPECT_EQ(RedisKeySlot("foo"), 12182);
  EXPECT_EQ(RedisKeySlot("{user1000}.following"), RedisKeySlot("user1000"));
  EXPECT_EQ(RedisKeySlot("a:{lb3}:r:{x}"), RedisKeySlot("lb3")) << "only the first tag counts";
  EXPECT_EQ(RedisKeySlot("{}x"), 10595) << "an empty tag is no tag: the whole key counts";
}
