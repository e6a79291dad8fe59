#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "TestServers.h"
#include "runtime/http/Http.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

extern char** environ;

namespace {

constexpr int64_t HOUR_MS = 3600 * 1000;
const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";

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

struct ServerTest : testing::Test {
  TempFolder data;
  TestLeaderboard server{data / "leaderboard.db"};
  httplib::Client http{"127.0.0.1", server.Port()};

  int Upload(const PlayerStats& s) {
    const auto res = http.Put(PLAYER_STATS, ToJson(s), "application/json");
    return res ? res->status : -1;
  }
  // Uploads a record as it was stamped that many hours before the server's now.
  void UploadAged(const PlayerStats& s, int64_t hoursAgo) {
    const int64_t now = server.nowMs;
    server.nowMs = now - hoursAgo * HOUR_MS;
    ASSERT_EQ(Upload(s), 200);
    server.nowMs = now;
  }
  std::optional<LeaderboardStats> Rank(int64_t points, int hours) {
    const auto res =
        http.Get("/rest/leaderboard/v3/leaderboardStats?points=" + std::to_string(points) + "&clientVersion=1&hours=" +
                 std::to_string(hours));
    if (!res || res->status != 200) return std::nullopt;
    std::string error;
    return LeaderboardStatsFromJson(res->body, error);
  }
  std::optional<PlayerStats> Restore(const std::string& advId, int expectedStatus = 200) {
    const auto res = http.Get(std::string(PLAYER_STATS) + "?advId=" + runtime::EscapeQueryValue(advId));
    EXPECT_TRUE(res && res->status == expectedStatus) << (res ? res->status : -1);
    if (!res || res->status != 200) return std::nullopt;
    std::string error;
    return PlayerStatsFromJson(res->body, error);
  }
};

}  // namespace

struct RankCase {
  int64_t points;
  int hours;
  LeaderboardStats expected;
};

class ServerRank : public ServerTest, public testing::WithParamInterface<RankCase> {};

TEST_P(ServerRank, PlacesThePointsAmongTheRecordsActiveInTheTimeRange) {
  UploadAged(Player("a", "", 500), 0);
  UploadAged(Player("b", "", 300), 1);
  UploadAged(Player("c", "", 300), 47);
  UploadAged(Player("d", "", 900), 50);
  EXPECT_EQ(Rank(GetParam().points, GetParam().hours), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerRank,
                         testing::Values(RankCase{1000, 48, {1000, 1, 3, 0}},  // above everyone
                                         RankCase{500, 48, {500, 1, 3, 0}},    // level with the best
                                         RankCase{400, 48, {400, 2, 3, 101}},
                                         RankCase{300, 48, {300, 2, 3, 201}},
                                         RankCase{0, 48, {0, 4, 3, 301}},
                                         RankCase{400, 72, {400, 3, 4, 101}},  // the old record counts again
                                         RankCase{400, 2, {400, 2, 2, 101}},
                                         RankCase{-5, 48, {-5, 4, 3, 306}}));

TEST_F(ServerTest, RankOfAnEmptyBoardIsFirstOfNone) { EXPECT_EQ(Rank(10, 48), (LeaderboardStats{10, 1, 0, 0})); }

TEST_F(ServerTest, StoresOneStampedRecordPerAdvIdElseClientId) {
  ASSERT_EQ(Upload(Player("dev-1", "guid-1", 150)), 200);
  server.nowMs += 5000;
  ASSERT_EQ(Upload(Player("dev-1", "guid-1", 170)), 200);
  PlayerStats expected = Player("dev-1", "guid-1", 170);
  expected.lastActivityTimestamp = server.nowMs;
  EXPECT_EQ(Restore("dev-1"), expected);

  // Without an advId the record is kept under its clientId, and no advId restores it.
  ASSERT_EQ(Upload(Player("", "guid-2", 400)), 200);
  ASSERT_EQ(Upload(Player("", "guid-2", 420)), 200);
  EXPECT_EQ(Restore("guid-2", 404), std::nullopt);
  EXPECT_EQ(Rank(0, 48)->overallPlaces, 2);
}

TEST_F(ServerTest, OutsideTextReachesTheDatabaseOnlyAsData) {
  const std::string tricky = "x' OR '1'='1'; DROP TABLE player_stats; --";
  ASSERT_EQ(Upload(Player("plain", "", 10)), 200);
  EXPECT_EQ(Restore(tricky, 404), std::nullopt);
  ASSERT_EQ(Upload(Player(tricky, "", 20)), 200);
  EXPECT_EQ(Restore(tricky)->advId, tricky);
  EXPECT_EQ(Rank(0, 48)->overallPlaces, 2);
}

TEST_F(ServerTest, RecordsOutliveTheServer) {
  ASSERT_EQ(Upload(Player("dev-1", "", 150)), 200);
  LeaderboardStore reopened((data / "leaderboard.db").string());
  EXPECT_EQ(reopened.FindByAdvId("dev-1")->scorePoints, 150);
}

struct BadRequest {
  const char* name;
  const char* method;
  std::string target;
  std::string body;
  int status;
};

class ServerRefuses : public ServerTest, public testing::WithParamInterface<BadRequest> {};

TEST_P(ServerRefuses, WhatIsNotAnExchange) {
  const BadRequest& c = GetParam();
  const auto res = std::string(c.method) == "PUT" ? http.Put(c.target, c.body, "application/json") : http.Get(c.target);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, c.status);
  EXPECT_EQ(Rank(0, 48)->overallPlaces, 0) << "nothing was stored";
}

const std::string RANK = "/rest/leaderboard/v3/leaderboardStats";

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRefuses,
    testing::Values(BadRequest{"BrokenJson", "PUT", PLAYER_STATS, R"({"scorePoints":)", 400},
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
                    BadRequest{"UnknownPath", "GET", "/rest/leaderboard/v2/leaderboardStats?points=1&hours=48", "", 404}),
    [](const testing::TestParamInfo<BadRequest>& i) { return std::string(i.param.name); });

TEST_F(ServerTest, LogsOneLinePerRequestWithoutTheQuery) {
  Upload(Player("dev-1", "", 150));
  Restore("dev-1");
  Restore("nobody", 404);
  http.Put(PLAYER_STATS, "nope", "application/json");
  const std::vector<std::string> expected = {
      "127.0.0.1 \"PUT /rest/leaderboard/v3/playerStats\" 200 " + std::to_string(ToJson(Player("dev-1", "", 150)).size() + 12),
      "127.0.0.1 \"GET /rest/leaderboard/v3/playerStats\" 200",
      "127.0.0.1 \"GET /rest/leaderboard/v3/playerStats\" 404 0",
      "127.0.0.1 \"PUT /rest/leaderboard/v3/playerStats\" 400",
  };
  // The server writes its line after the answer has gone out: give the last one a moment.
  auto log = server.Log();
  for (int wait = 0; wait < 200 && log.size() < expected.size(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = server.Log();
  }
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < log.size(); ++i) EXPECT_TRUE(log[i].starts_with(expected[i])) << log[i];
}

TEST(ListenAddress, ParsesHostAndPort) {
  EXPECT_EQ(ParseListenAddress("127.0.0.1:0")->port, 0);
  EXPECT_EQ(ParseListenAddress("[::1]:8765")->host, "::1");
  EXPECT_EQ(ParseListenAddress("localhost:80")->host, "localhost");
  for (const char* bad : {"127.0.0.1", ":80", "host:", "host:http", "host:65536", "host:-1"})
    EXPECT_EQ(ParseListenAddress(bad), std::nullopt) << bad;
}

namespace {

// The server program as a person runs it, with its standard output on a pipe.
struct Program {
  pid_t pid = -1;
  int out = -1;

  explicit Program(std::vector<std::string> args) {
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
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
  }
  ~Program() {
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
        pid = -1;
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
  };
  for (const auto& args : cases) {
    Program p(args);
    EXPECT_EQ(p.Wait(), 2) << args[0];
  }
  Program unopenable({"--listen", "127.0.0.1:0", "--db", (data / "missing" / "lb.db").string()});
  EXPECT_EQ(unopenable.Wait(), 1);
}
