// The leaderboard server against clients that hold connections, trickle, send endless heads or
// records no game could have sent: it keeps answering the others and keeps the records intact.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "RawSockets.h"
#include "TestServers.h"
#include "stats/PlayerStats.h"

namespace {

const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";
const char* const RANK_QUERY = "/rest/leaderboard/v3/leaderboardStats?points=10&clientVersion=1&hours=48";
// The attacker comes from another loopback address than the well-behaved client, as it would from
// another machine.
const char* const ATTACKER = "127.0.0.2";

// An attack runs on its own thread until stop is set.
using Attack = std::function<void(int port, const std::atomic<bool>& stop)>;

void HoldIdleConnections(int port, const std::atomic<bool>& stop) {
  std::vector<int> held;
  while (!stop) {
    // Open up to 300 at once, and open again whatever the server closed.
    for (auto it = held.begin(); it != held.end();) {
      // A timeout of 0 only looks. Nothing was requested here, so data, an end of stream or an
      // error all mean that the server is done with this connection.
      pollfd p{*it, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        ::close(*it);
        it = held.erase(it);
      } else {
        ++it;
      }
    }
    while (held.size() < 300 && !stop) {
      const int fd = ConnectFrom(ATTACKER, port);
      if (fd < 0) break;
      held.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const int fd : held) ::close(fd);
}

// held and sent run in parallel: sent[i] counts the bytes that went out on held[i], so both must
// grow and be reset together.
void TrickleHeaders(int port, const std::atomic<bool>& stop) {
  std::vector<int> held;
  std::vector<size_t> sent;
  const std::string head = "GET /rest/leaderboard/v3/leaderboardStats?points=1&hours=48 HTTP/1.1\r\nX-Slow: ";
  while (!stop) {
    while (held.size() < 32) {
      const int fd = ConnectFrom(ATTACKER, port);
      if (fd < 0) break;
      held.push_back(fd);
      sent.push_back(0);
    }
    // One more byte on every connection, each a fraction of a second apart: never a whole head.
    for (size_t i = 0; i < held.size(); ++i) {
      // Once the 78 bytes of head are used up, the value of X-Slow grows by one 'a' at a time, so
      // the blank line that would end the head never comes.
      const char byte = sent[i] < head.size() ? head[sent[i]] : 'a';
      if (::send(held[i], &byte, 1, MSG_NOSIGNAL) == 1) {
        ++sent[i];
      } else {
        ::close(held[i]);
        // The new connection takes over the slot and starts at the first byte. If connecting
        // failed, the slot holds -1: the next send on it fails and that round tries again.
        held[i] = ConnectFrom(ATTACKER, port);
        sent[i] = 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (const int fd : held)
    if (fd >= 0) ::close(fd);
}

// Builds 55,890 bytes of header lines: 53 fixed bytes in each of the 1000 lines plus 2,890 digits.
// No blank line ends the block, so repeating it stays within one head.
std::string FillerLines() {
  std::string block;
  for (int i = 0; i < 1000; ++i) block += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'f') + "\r\n";
  return block;
}

// Uses one connection at a time. SendAll returning false shows that the server hung up, and the
// next connection then follows without a pause.
void SendEndlessHeads(int port, const std::atomic<bool>& stop) {
  const std::string lines = FillerLines();
  while (!stop) {
    const int fd = ConnectFrom(ATTACKER, port);
    if (fd < 0) continue;
    if (SendAll(fd, "GET /rest/leaderboard/v3/leaderboardStats?points=1&hours=48 HTTP/1.1\r\n"))
      while (!stop && SendAll(fd, lines)) {
      }
    ::close(fd);
  }
}

struct AttackCase {
  const char* name;
  Attack attack;
};
void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

class ServerUnderAttack : public testing::TestWithParam<AttackCase> {
 protected:
  TempFolder data;
  TestLeaderboard server{data / "leaderboard.db"};
};

TEST_P(ServerUnderAttack, KeepsAnsweringAWellBehavedClient) {
  std::atomic<bool> stop{false};
  // std::thread copies its arguments and an atomic cannot be copied, hence std::cref. stop
  // outlives the thread because the test joins it before returning.
  std::thread attacker(GetParam().attack, server.Port(), std::cref(stop));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // A player's client asks for its rank now and then; every request must be answered promptly.
  int answered = 0;
  for (int i = 0; i < 10; ++i) {
    httplib::Client http("127.0.0.1", server.Port());
    http.set_connection_timeout(2);
    http.set_read_timeout(2);
    const auto res = http.Get(RANK_QUERY);
    // Failures are counted, not asserted: leaving the test here would destroy a thread that is
    // still joinable, and that calls std::terminate. The verdict therefore waits for the join.
    if (res && res->status == 200) ++answered;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop = true;
  attacker.join();
  EXPECT_EQ(answered, 10);
}

INSTANTIATE_TEST_SUITE_P(Attacks, ServerUnderAttack,
                         testing::Values(AttackCase{"ThreeHundredIdleConnections", HoldIdleConnections},
                                         AttackCase{"ThirtyTwoTricklingHeads", TrickleHeaders},
                                         AttackCase{"EndlessHeadsOneAfterAnother", SendEndlessHeads}),
                         [](const testing::TestParamInfo<AttackCase>& i) { return std::string(i.param.name); });

TEST(ServerHead, AnEndlessHeadIsCutShortAndOthersAreStillAnswered) {
  TempFolder data;
  TestLeaderboard server{data / "leaderboard.db"};
  const int fd = ConnectFrom(ATTACKER, server.Port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "GET /rest/leaderboard/v3/leaderboardStats?points=1&hours=48 HTTP/1.1\r\n"));
  // Header lines without end: the server must stop reading long before they run out.
  const std::string lines = FillerLines();
  // Counts whole blocks the kernel accepted, including bytes still waiting in buffers, not what
  // the server read. Of these 55,890-byte blocks, 225 stay below the bound of 12 MiB and 226 do
  // not.
  size_t sent = 0;
  // If the server never hung up, the loop would not end by itself; at 32 MiB it stops and the
  // check below fails instead.
  const size_t limit = 32u << 20;
  while (sent < limit && SendAll(fd, lines)) sent += lines.size();
  ::close(fd);
  // What is still in flight when the server closes is bounded by the sockets' buffers.
  EXPECT_LT(sent, size_t{12} << 20) << "the server read " << sent << " bytes of one head";

  httplib::Client http("127.0.0.1", server.Port());
  http.set_read_timeout(2);
  const auto res = http.Get(RANK_QUERY);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST(ServerHead, RefusesTooManyHeaderFields) {
  TempFolder data;
  TestLeaderboard server{data / "leaderboard.db"};
  httplib::Client http("127.0.0.1", server.Port());
  httplib::Headers headers;
  for (int i = 0; i < 100; ++i) headers.emplace("X-Field-" + std::to_string(i), "1");
  const auto res = http.Get(RANK_QUERY, headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 431);
  const auto next = http.Get(RANK_QUERY);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
}

TEST(ServerLimits, DropsARequestThatDoesNotArriveInTime) {
  TempFolder data;
  EventHttpServer::Limits limits;
  limits.requestArrival = std::chrono::milliseconds(300);
  TestLeaderboard server{data / "leaderboard.db", limits};
  const int fd = ConnectFrom(ATTACKER, server.Port());
  ASSERT_GE(fd, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SendAll(fd, "GET /rest/leaderboard/v3/leaderboardStats?points=1&hours=48 HTTP/1.1\r\nHost: x"));
  bool closed = false;
  ReadUntilClosed(fd, std::chrono::seconds(5), closed);
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(fd);
  EXPECT_TRUE(closed);
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(ServerLimits, AClientHoldsNoMoreConnectionsThanItsShare) {
  TempFolder data;
  EventHttpServer::Limits limits;
  limits.connectionsPerClient = 4;
  TestLeaderboard server{data / "leaderboard.db", limits};
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) held.push_back(ConnectFrom(ATTACKER, server.Port()));
  // Give the idle workers a moment to take the four in.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int fifth = ConnectFrom(ATTACKER, server.Port());
  ASSERT_GE(fifth, 0);
  bool closed = false;
  const std::string answer = ReadUntilClosed(fifth, std::chrono::seconds(3), closed);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << answer;
  ::close(fifth);

  httplib::Client http("127.0.0.1", server.Port());
  http.set_read_timeout(2);
  const auto res = http.Get(RANK_QUERY);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << "another client is still served";
  for (const int fd : held) ::close(fd);
}

TEST(ServerLimits, ClosesAKeptAliveConnectionThatIdles) {
  TempFolder data;
  EventHttpServer::Limits limits;
  limits.idle = std::chrono::milliseconds(300);
  TestLeaderboard server{data / "leaderboard.db", limits};
  const int fd = ConnectFrom(ATTACKER, server.Port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, std::string("GET ") + RANK_QUERY + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  const std::string answer = ReadUntilClosed(fd, std::chrono::seconds(5), closed);
  ::close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// A whole record as the game sends it, with some values replaced by raw JSON.
std::string Record(const std::vector<std::pair<std::string, std::string>>& replaced) {
  // Values are pasted in as they stand, so texts carry their own quotes. By default 1 won and 2
  // lost make up the 3 started.
  std::vector<std::pair<std::string, std::string>> fields = {
      {"scorePoints", "150"},  {"advId", "\"dev-1\""},    {"clientId", "\"guid-1\""}, {"clientVersion", "1"},
      {"gamesStarted", "3"},   {"gamesWon", "1"},         {"gamesLost", "2"},         {"lastActivityTimestamp", "0"}};
  std::string body = "{";
  for (auto& [key, value] : fields) {
    for (const auto& [k, v] : replaced)
      if (k == key) value = v;
    body += (body.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
  }
  return body + "}";
}

struct UploadCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> replaced;
  int status;
  const char* reasonNames;  // what the refusal must name
};
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class ServerUpload : public testing::TestWithParam<UploadCase> {
 protected:
  TempFolder data;
  TestLeaderboard server{data / "leaderboard.db"};
};

TEST_P(ServerUpload, StoresOnlyRecordsAGameCouldHaveSent) {
  httplib::Client http("127.0.0.1", server.Port());
  const std::string good = Record({{"gamesWon", "0"}, {"gamesLost", "0"}});
  ASSERT_EQ(http.Put(PLAYER_STATS, good, "application/json")->status, 200);

  const auto res = http.Put(PLAYER_STATS, Record(GetParam().replaced), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, GetParam().status) << res->body;
  if (GetParam().status == 400) {
    EXPECT_NE(res->body.find(GetParam().reasonNames), std::string::npos) << res->body;
    std::string error;
    const auto kept = PlayerStatsFromJson(http.Get(std::string(PLAYER_STATS) + "?advId=dev-1")->body, error);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scorePoints, 150) << "a refused upload changed the stored record";
    EXPECT_EQ(kept->gamesStarted, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerUpload,
    testing::Values(
        UploadCase{"ScoreAsText", {{"scorePoints", "\"lots\""}}, 400, "scorePoints"},
        UploadCase{"ScoreWithFraction", {{"scorePoints", "12.5"}}, 400, "scorePoints"},
        UploadCase{"ScoreWithExponent", {{"scorePoints", "1e3"}}, 400, "scorePoints"},
        UploadCase{"ScoreOfTwoToTheSixtyFour", {{"scorePoints", "18446744073709551616"}}, 400, "scorePoints"},
        UploadCase{"ScoreBeyondExactRange", {{"scorePoints", "9007199254740993"}}, 400, "scorePoints"},
        UploadCase{"NegativeScore", {{"scorePoints", "-1"}}, 400, "scorePoints"},
        UploadCase{"ScoreAsNull", {{"scorePoints", "null"}}, 400, "scorePoints"},
        UploadCase{"GamesOfTwoToTheForty", {{"gamesStarted", "1099511627776"}}, 400, "gamesStarted"},
        UploadCase{"NegativeLostGames", {{"gamesLost", "-1"}}, 400, "gamesLost"},
        UploadCase{"MoreWonAndLostThanPlayed", {{"gamesWon", "2"}, {"gamesLost", "2"}}, 400, "gamesStarted"},
        UploadCase{"VersionAsText", {{"clientVersion", "\"1\""}}, 400, "clientVersion"},
        UploadCase{"VersionBeyond32Bits", {{"clientVersion", "4294967296"}}, 400, "clientVersion"},
        UploadCase{"AdvIdAsNumber", {{"advId", "5"}}, 400, "advId"},
        UploadCase{"TimestampAsText", {{"lastActivityTimestamp", "\"now\""}}, 400, "lastActivityTimestamp"},
        // What a real game sends stays welcome, at the edges of its ranges too.
        // No game gives more than 15381 points.
        UploadCase{"MorePointsThanItsGamesCouldEarn", {{"scorePoints", "46144"}}, 400, "scorePoints"},
        UploadCase{"TwoToTheFiftyThreePoints", {{"scorePoints", "9007199254740992"}}, 400, "scorePoints"},
        UploadCase{"MostPointsItsGamesCouldEarn", {{"scorePoints", "46143"}}, 200, ""},
        UploadCase{"LargestCounters",
                   {{"gamesStarted", "2147483647"}, {"gamesWon", "2147483646"}, {"gamesLost", "1"}},
                   200,
                   ""},
        UploadCase{"FewerWonAndLostThanPlayed", {{"gamesWon", "0"}, {"gamesLost", "0"}}, 200, ""}),
    [](const testing::TestParamInfo<UploadCase>& i) { return std::string(i.param.name); });

}  // namespace
