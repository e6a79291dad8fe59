/*
 * Tests the player statistics client over real HTTP: uploads of the record, its restore on a new
 * installation, and requests for the global rank. Most tests store or save a record, pump frames
 * until the routines are idle or a log line appears, then compare the requests the server saw with
 * the store, the log and the callbacks. A recording server gives scripted answers for the edge
 * cases, while the last tests use a real leaderboard with its own database. The client's static
 * calls work through one shared controller, so a game world is set up before they are made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "AutoPlay.h"
#include "StatsFixtures.h"
#include "TestServers.h"
#include "stats/GlobalPlayerStatsController.h"

using runtime::LogLevel;
using GPSC = GlobalPlayerStatsController;

namespace {

// Uploads PUT to this path and restores GET from it, so scripts and counts must name the method as
// well.
const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";
// Waiting for this line means waiting until the server has answered, not only until the request
// was sent.
const char* const UPLOAD_OK = "PostPlayerStatsToServerCoroutine success";

// The client under test and a server that records what it is sent. The game goes first at the end,
// so that its connections close before the server stops.
struct Recorded {
  // Must stay declared before the game, whose constructor needs the server's address.
  RecordingServer server;
  StatsWorld game;
  explicit Recorded(bool deviceHasIdentifier = true) : game(server.Url(), deviceHasIdentifier) {}
};

// Leaves advId and clientVersion at their defaults, so a test can see where the client fills them
// in. The counters agree with each other: 2 started, 1 won, 1 lost.
PlayerStats Sample(int64_t score) {
  PlayerStats s;
  s.scorePoints = score;
  s.clientId = "c-1";
  s.gamesStarted = 2;
  s.gamesWon = 1;
  s.gamesLost = 1;
  s.lastActivityTimestamp = 77;
  return s;
}

// What the game driver does once a game has a winner.
void EndGame(runtime::PreferenceStore& prefs, int32_t score, bool won) {
  // GetPlayerStats yields a record even on a fresh store, so it can be dereferenced here;
  // LocalPlayerStats gives nullopt there.
  PlayerStats s = *GPSC::GetPlayerStats(prefs);
  s.gamesStarted += 1;
  s.scorePoints += score;
  (won ? s.gamesWon : s.gamesLost) += 1;
  // Saving is also what starts an upload or a restore; callers must pump frames afterwards to see
  // its effect.
  GPSC::SaveStats(prefs, s);
}

// Leaves out the GET requests, since a game's end may also ask the server for a record to restore.
std::vector<SeenRequest> Uploads(const RecordingServer& server) {
  std::vector<SeenRequest> puts;
  for (const SeenRequest& r : server.Seen())
    if (r.method == "PUT") puts.push_back(r);
  return puts;
}

}  // namespace

class UploadBody : public testing::TestWithParam<bool> {};

TEST_P(UploadBody, IsTheStoredRecordWithClientVersionOneAndTheDeviceIdentifierIfAny) {
  const bool identifier = GetParam();
  Recorded t(identifier);
  // This form only stores and sends nothing. It gives SaveStats an earlier record to compare with:
  // from 50 to 150 the score has changed and is above 100, so exactly one upload follows.
  GPSC::LocalPlayerStats(t.game.Store(), Sample(50));
  GPSC::SaveStats(t.game.Store(), Sample(150));
  ASSERT_TRUE(t.game.PumpUntilLogged(LogLevel::Info, UPLOAD_OK));

  const std::string advId = identifier ? t.game.DeviceId() : "";
  const auto seen = t.server.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].target, PLAYER_STATS);
  EXPECT_EQ(seen[0].body, R"({"scorePoints":150,"advId":")" + advId +
                              R"(","clientId":"c-1","clientVersion":1,"gamesStarted":2,"gamesWon":1,"gamesLost":1,)"
                              R"("lastActivityTimestamp":77})");
  PlayerStats stored = Sample(150);
  // The identifier is written back to the stored record as well as sent in the body.
  stored.advId = advId;
  EXPECT_EQ(StoredStatsText(t.game.Store()), ToJson(stored)) << "the stored copy keeps clientVersion 0";
  EXPECT_EQ(Has(t.game.log.Entries(), LogLevel::Info, "Device Id received: " + t.game.DeviceId()), identifier);
}

INSTANTIATE_TEST_SUITE_P(Device, UploadBody, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "WithId" : "NotAvailable"; });

TEST(Upload, GoesOutOnlyAbove100PointsAndWhenTheScoreChanged) {
  Recorded t;
  struct Game {
    int32_t score;
    bool won;
    // The total expected in the body, or empty when the game must not cause an upload.
    std::optional<int64_t> uploadedTotal;
  };
  // The running totals are 80, 100, 150, 150 and 160. Only the third and fifth are both above 100
  // and different from the total before, so two uploads are expected.
  const Game games[] = {
      {80, true, std::nullopt},  // the first game stores an empty record, then 80 points
      {20, false, std::nullopt},  // 100 is not above 100
      {50, true, 150},
      {0, false, std::nullopt},  // the counters changed, the score did not
      {10, false, 160},
  };
  size_t uploads = 0;
  for (const Game& g : games) {
    EndGame(t.game.Store(), g.score, g.won);
    ASSERT_TRUE(t.game.PumpUntilIdle());
    if (g.uploadedTotal) ++uploads;
    // The count is cumulative and checked after each game, so an extra upload is pinned to the
    // game that caused it.
    const auto puts = Uploads(t.server);
    ASSERT_EQ(puts.size(), uploads) << "after a game of " << g.score;
    if (g.uploadedTotal) {
      EXPECT_TRUE(puts.back().body.starts_with("{\"scorePoints\":" + std::to_string(*g.uploadedTotal) + ","))
          << puts.back().body;
    }
  }
  // All five games are counted locally, including the three that sent nothing.
  EXPECT_EQ(GPSC::LocalPlayerStats(t.game.Store())->gamesStarted, 5);
  EXPECT_EQ(GPSC::LocalPlayerStats(t.game.Store())->gamesWon, 2);
}

TEST(Upload, AnsweredWith500IsLoggedAsAnErrorAndNotRetried) {
  Recorded t;
  t.server.Script(std::string("PUT ") + PLAYER_STATS, 500);
  GPSC::LocalPlayerStats(t.game.Store(), Sample(50));
  GPSC::SaveStats(t.game.Store(), Sample(150));
  // Taken before any frame has run, so the later comparison shows that a failed upload leaves the
  // stored record as it was.
  const std::string stored = StoredStatsText(t.game.Store());
  ASSERT_TRUE(
      t.game.PumpUntilLogged(LogLevel::Error, "PostPlayerStatsToServerCoroutine failed: HTTP/1.1 500 Internal Server Error"));
  // Further frames give a retry the chance to start and be seen by the server.
  t.game.run.Step(30);
  EXPECT_EQ(t.server.Seen().size(), 1u);
  EXPECT_EQ(StoredStatsText(t.game.Store()), stored);
  EXPECT_FALSE(Has(t.game.log.Entries(), LogLevel::Info, UPLOAD_OK));
}

struct RestoreCase {
  const char* name;
  int status;
  std::string body;
  LogLevel level;
  std::string logged;  // with "{id}" for the device identifier
  bool fromServer;     // the callback gets the server's record, not a fresh one
  // In each row below either this is true or failure is set, never both: a restore reports through
  // one callback only.
  bool calledBack;
  std::optional<GPSC::ServerFailure> failure;  // what onFailure hears instead
};

PlayerStats ServerRecord() {
  PlayerStats s = Sample(900);
  s.advId = "srv";
  s.clientVersion = 1;
  // Too large for 32 bits, so a timestamp narrowed on its way through the JSON would make the
  // comparison fail.
  s.lastActivityTimestamp = 1'700'000'000'123;
  return s;
}

class Restore : public testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, AsksForTheDeviceRecordAndGivesARecordTiedToTheDeviceWhenThereIsNone) {
  const RestoreCase& c = GetParam();
  Recorded t;
  t.server.Script(std::string("GET ") + PLAYER_STATS, c.status, c.body);
  int calls = 0;
  std::optional<PlayerStats> got;
  std::vector<GPSC::ServerFailure> failures;
  GPSC::RequestPlayerStatsFromServer(
      [&](std::optional<PlayerStats> ps) {
        ++calls;
        got = std::move(ps);
      },
      [&](GPSC::ServerFailure why) { failures.push_back(why); });
  // The callbacks write to local variables by reference, so the routines must be finished before
  // the results are read and the function returns.
  ASSERT_TRUE(t.game.PumpUntilIdle());

  const std::string id = t.game.DeviceId();
  const auto seen = t.server.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, std::string(PLAYER_STATS) + "?advId=" + id);
  EXPECT_EQ(seen[0].body, "");
  const auto entries = t.game.log.Entries();
  EXPECT_TRUE(Has(entries, LogLevel::Info, "Request player stats from server for advertId: " + id));
  // An expected error must be the last entry and is matched by its beginning, which leaves room
  // for details after it. Other levels may appear anywhere in the log.
  if (c.level == LogLevel::Error) {
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().level, LogLevel::Error);
    EXPECT_TRUE(entries.back().text.starts_with(c.logged)) << entries.back().text;
  } else {
    EXPECT_TRUE(Has(entries, c.level, c.logged));
  }

  EXPECT_EQ(calls, c.calledBack ? 1 : 0);
  EXPECT_EQ(failures, c.failure ? std::vector{*c.failure} : std::vector<GPSC::ServerFailure>{});
  if (!c.calledBack) return;
  // With no record on the server, the device identifier becomes both advId and clientId, and
  // everything else keeps its default.
  PlayerStats fresh;
  fresh.advId = id;
  fresh.clientId = id;
  EXPECT_EQ(got, c.fromServer ? ServerRecord() : fresh);
}

// A 404 and a 200 with an empty body both mean that there is no record, and give a fresh one. A
// 500 and a JSON text cut short are failures instead, because the server may still hold a record
// that a fresh one must not replace. The 500 is logged only as Info, so the level alone does not
// tell the two groups apart.
INSTANTIATE_TEST_SUITE_P(
    Answers, Restore,
    testing::Values(RestoreCase{"NotFound", 404, "", LogLevel::Info, "HTTP/1.1 404 Not Found", false, true, {}},
                    RestoreCase{"EmptyBody", 200, "", LogLevel::Info, "Server response:\n", false, true, {}},
                    RestoreCase{"ServerError", 500, "oops", LogLevel::Info, "HTTP/1.1 500 Internal Server Error", false, false,
                                GPSC::ServerFailure::BadAnswer},
                    RestoreCase{"Record", 200, ToJson(ServerRecord()), LogLevel::Info,
                                "Server response:\n" + ToJson(ServerRecord()), true, true, {}},
                    RestoreCase{"BrokenJson", 200, R"({"scorePoints":)", LogLevel::Error,
                                "The server's player stats are unreadable", false, false, GPSC::ServerFailure::BadAnswer}),
    [](const testing::TestParamInfo<RestoreCase>& i) { return std::string(i.param.name); });

// Sharing the name of the parameterized class causes no clash, since googletest registers those
// tests under the prefix Answers/.
TEST(Restore, WithoutADeviceIdentifierAnswersNoneAtOnceAndAsksNothing) {
  Recorded t(false);
  int calls = 0;
  // Starts out filled, so the nullopt seen below must have come from the callback.
  std::optional<PlayerStats> got = PlayerStats{};
  GPSC::RequestPlayerStatsFromServer([&](std::optional<PlayerStats> ps) {
    ++calls;
    got = std::move(ps);
  });
  // Checked before any frame has run: the callback is made inside the call itself, and no routine
  // is started.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, std::nullopt);
  EXPECT_EQ(t.game.world.Routines().Count(), 0u);
  t.game.run.Step(10);
  EXPECT_TRUE(t.server.Seen().empty());
}

class RankReuse : public testing::TestWithParam<int64_t> {};

// The stored score is 500 in both runs, and only the points in the server's answer vary. An answer
// for 500 serves the second request from memory; one for 499 no longer fits the score, so the
// server is asked again.
TEST_P(RankReuse, AnAnswerIsReusedOnlyWhileItsPointsAreTheStoredScore) {
  const int64_t answeredPoints = GetParam();
  Recorded t;
  const LeaderboardStats answer{answeredPoints, 7, 90, 25};
  t.server.Script("GET /rest/leaderboard/v3/leaderboardStats", 200, ToJson(answer));
  GPSC::LocalPlayerStats(t.game.Store(), Sample(500));

  std::vector<LeaderboardStats> got;
  GPSC::RequestGlobalRank(t.game.Store(), [&](const LeaderboardStats& s) { got.push_back(s); });
  ASSERT_TRUE(t.game.PumpUntilIdle());
  ASSERT_EQ(got, std::vector<LeaderboardStats>{answer});
  // The answer is kept even when its points differ from the stored score; the comparison is made
  // at the next request.
  EXPECT_EQ(GPSC::LocalLeaderboardStats(), answer);

  GPSC::RequestGlobalRank(t.game.Store(), [&](const LeaderboardStats& s) { got.push_back(s); });
  const bool reused = answeredPoints == 500;
  // No frame has run since the second request, so a second entry here can only be a reused answer.
  EXPECT_EQ(got.size(), reused ? 2u : 1u) << "a reused answer comes at once";
  ASSERT_TRUE(t.game.PumpUntilIdle());
  EXPECT_EQ(got.size(), 2u);

  const auto seen = t.server.Seen();
  ASSERT_EQ(seen.size(), reused ? 1u : 2u);
  for (const SeenRequest& r : seen) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/rest/leaderboard/v3/leaderboardStats?points=500&clientVersion=1&hours=48");
    EXPECT_EQ(r.body, "");
  }
}

INSTANTIATE_TEST_SUITE_P(AnsweredPoints, RankReuse, testing::Values(500, 499));

struct RankFailure {
  const char* name;
  int status;
  std::string body;
  LogLevel level;
  std::string logged;  // the start of the last line logged
};

class RankWithoutAnswer : public testing::TestWithParam<RankFailure> {};

// A rank request has no failure callback, so the last log line is the only sign of what went
// wrong.
TEST_P(RankWithoutAnswer, LogsAndNeverCallsBack) {
  const RankFailure& c = GetParam();
  Recorded t;
  t.server.Script("GET /rest/leaderboard/v3/leaderboardStats", c.status, c.body);
  GPSC::LocalPlayerStats(t.game.Store(), Sample(500));
  bool called = false;
  GPSC::RequestGlobalRank(t.game.Store(), [&](const LeaderboardStats&) { called = true; });
  ASSERT_TRUE(t.game.PumpUntilIdle());

  EXPECT_EQ(t.server.Seen().size(), 1u);
  EXPECT_FALSE(called);
  // An unusable answer is not kept, so it cannot be reused for a later request.
  EXPECT_EQ(GPSC::LocalLeaderboardStats(), std::nullopt);
  const auto entries = t.game.log.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().level, c.level);
  EXPECT_TRUE(entries.back().text.starts_with(c.logged)) << entries.back().text;
}

// A body of white space counts as empty and is only a warning. The array [7] is valid JSON but
// still an error, because the rank must be an object.
INSTANTIATE_TEST_SUITE_P(
    Answers, RankWithoutAnswer,
    testing::Values(RankFailure{"ServerError", 500, "", LogLevel::Error, "HTTP/1.1 500 Internal Server Error"},
                    RankFailure{"EmptyBody", 200, "", LogLevel::Warning, "Empty response"},
                    RankFailure{"WhiteSpaceBody", 200, " \n", LogLevel::Warning, "Empty response"},
                    RankFailure{"BrokenJson", 200, R"({"place":)", LogLevel::Error, "The server's world rank is unreadable"},
                    RankFailure{"NotAnObject", 200, "[7]", LogLevel::Error, "The server's world rank is unreadable"}),
    [](const testing::TestParamInfo<RankFailure>& i) { return std::string(i.param.name); });

// The points in the query come from the stored record, so without one there is nothing to ask and
// no routine is started.
TEST(Rank, WithoutAStoredRecordAsksNothing) {
  Recorded t;
  bool called = false;
  GPSC::RequestGlobalRank(t.game.Store(), [&](const LeaderboardStats&) { called = true; });
  EXPECT_EQ(t.game.world.Routines().Count(), 0u);
  t.game.run.Step(10);
  EXPECT_TRUE(t.server.Seen().empty());
  EXPECT_FALSE(called);
}

TEST(SharedController, TheFirstSurvivesScreenChangesAndFinishesItsRequestsThere) {
  RecordingServer server;
  LogCapture log;
  FreshStore prefs;
  // Declared after the server, log and store, so the world is destroyed before the things its
  // controller and screens refer to.
  runtime::World world;
  runtime::HeadlessRunner run{world};
  GPSC* first = nullptr;
  GPSC* later = nullptr;
  world.GetScreens().Register(0, [&](runtime::World& w) {
    runtime::GameObject& menu = w.CreateObject("menu");
    // Created under a parent that the screen change destroys, so the test shows that the shared
    // controller does not go down with it.
    first = &w.CreateObject("stats", &menu).AddComponent<GPSC>();
    // Only the first controller is given this server's address, so the request counted at the end
    // must be its own.
    first->serverUrl = server.Url();
  });
  world.GetScreens().Register(1, [&](runtime::World& w) { later = &w.CreateObject("stats").AddComponent<GPSC>(); });
  world.GetScreens().Open(0);
  run.Step();
  ASSERT_EQ(GPSC::Instance(), first);

  GPSC::LocalPlayerStats(prefs.store, Sample(50));
  GPSC::SaveStats(prefs.store, Sample(150));
  // No frame has run since the save, so the upload is still unfinished when the screen changes and
  // has to complete afterwards.
  world.GetScreens().Open(1);
  run.Step();
  EXPECT_EQ(GPSC::Instance(), first) << "a later instance does nothing";
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(world.Find("menu"), nullptr);
  EXPECT_NE(world.Find("stats"), nullptr);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Has(log.Entries(), LogLevel::Info, UPLOAD_OK) && std::chrono::steady_clock::now() < end) {
    run.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(Has(log.Entries(), LogLevel::Info, UPLOAD_OK));
  EXPECT_EQ(server.Seen().size(), 1u);
}

TEST(ServerUrl, CommandLineThenEnvironmentThenTheLocalDevelopmentServer) {
  EXPECT_EQ(GPSC::ServerUrlFrom("http://a:1", "http://b:2"), "http://a:1");
  EXPECT_EQ(GPSC::ServerUrlFrom("", "http://b:2/"), "http://b:2");
  EXPECT_EQ(GPSC::ServerUrlFrom("", ""), GPSC::DEFAULT_SERVER_URL);
  EXPECT_EQ(GPSC::ServerUrlFrom("", nullptr), "http://127.0.0.1:8765");
  EXPECT_EQ(GPSC::ServerUrlFrom("https://lb.example//", nullptr), "https://lb.example");
}

// The player's record on the server, made by an earlier installation on this device.
const char* const SERVER_RECORD =
    R"({"scorePoints":90000,"advId":"dev","clientId":"dev","clientVersion":1,"gamesStarted":300,"gamesWon":120,)"
    R"("gamesLost":180,"lastActivityTimestamp":1700})";

std::vector<std::string> UploadedBodies(const RecordingServer& server) {
  std::vector<std::string> bodies;
  for (const SeenRequest& r : Uploads(server)) bodies.push_back(r.body);
  return bodies;
}

size_t RestoreRequests(const RecordingServer& server) {
  size_t n = 0;
  // Each comparison adds 1 or 0. The question mark limits the count to requests that carry a
  // query, as restores do with advId.
  for (const SeenRequest& r : server.Seen()) n += r.method == "GET" && r.target.starts_with(std::string(PLAYER_STATS) + "?");
  return n;
}

struct UnansweredRestore {
  const char* name;
  int status;
  std::string body;
};

class FirstGameBeforeARestore : public testing::TestWithParam<UnansweredRestore> {};

// A fresh installation finishes games while the server does not answer the restore: nothing goes up
// until it does, and then the server's record takes in the games played meanwhile.
TEST_P(FirstGameBeforeARestore, UploadsNothingUntilTheRestoreIsAnsweredThenTheMergedRecord) {
  const UnansweredRestore& c = GetParam();
  Recorded t;
  t.server.Script(std::string("GET ") + PLAYER_STATS, c.status, c.body);
  // A total of 150 would normally go up at once. It is held back because the server may have an
  // older, larger record that an upload would overwrite.
  EndGame(t.game.Store(), 150, true);
  ASSERT_TRUE(t.game.PumpUntilIdle());
  EndGame(t.game.Store(), 30, false);
  ASSERT_TRUE(t.game.PumpUntilIdle());
  EXPECT_EQ(UploadedBodies(t.server), std::vector<std::string>{}) << "the server's record would be replaced";
  EXPECT_GE(RestoreRequests(t.server), 1u);

  // Replaces the earlier script, so the next restore request succeeds.
  t.server.Script(std::string("GET ") + PLAYER_STATS, 200, SERVER_RECORD);
  EndGame(t.game.Store(), 20, true);
  ASSERT_TRUE(t.game.PumpUntilIdle());
  const PlayerStats merged = GPSC::LocalPlayerStats(t.game.Store()).value();
  // The server's 90000 points plus 150, 30 and 20 from the games held back. The counters add up
  // the same way: 300 + 3 started, 120 + 2 won, 180 + 1 lost.
  EXPECT_EQ(merged.scorePoints, 90200);
  EXPECT_EQ(merged.gamesStarted, 303);
  EXPECT_EQ(merged.gamesWon, 122);
  EXPECT_EQ(merged.gamesLost, 181);
  EXPECT_EQ(merged.clientId, "dev") << "the server's record keeps its identity";
  EXPECT_EQ(merged.lastActivityTimestamp, 1700);
  const auto bodies = UploadedBodies(t.server);
  // Three games lead to a single upload, sent only after the merge and carrying the merged total.
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(bodies[0].starts_with(R"({"scorePoints":90200,)")) << bodies[0];

  // Answered once, the restore is not asked again; later games go up as usual.
  const size_t restores = RestoreRequests(t.server);
  EndGame(t.game.Store(), 10, false);
  ASSERT_TRUE(t.game.PumpUntilIdle());
  EXPECT_EQ(RestoreRequests(t.server), restores);
  // The score went from 90200 to 90210, so this game is uploaded without another restore.
  EXPECT_EQ(Uploads(t.server).size(), 2u);
}

// A 200 whose body cannot be read as a record counts as unanswered too; taking it for "no record"
// would let an upload replace the real one.
INSTANTIATE_TEST_SUITE_P(Answers, FirstGameBeforeARestore,
                         testing::Values(UnansweredRestore{"ServerError", 500, ""}, UnansweredRestore{"Unavailable", 503, ""},
                                         UnansweredRestore{"BrokenJson", 200, R"({"scorePoints":)"},
                                         UnansweredRestore{"NotAnObject", 200, "[1]"}),
                         [](const testing::TestParamInfo<UnansweredRestore>& i) { return std::string(i.param.name); });

TEST(FirstGameBeforeARestore, WithTheServerUnreachableUploadsNothingAndAsksAgainAtTheNextGame) {
  // Relies on nothing listening on this local port, so every request fails in transport without a
  // status.
  StatsWorld game("http://127.0.0.1:9");
  EndGame(game.Store(), 150, true);
  ASSERT_TRUE(game.PumpUntilIdle());
  EndGame(game.Store(), 30, false);
  ASSERT_TRUE(game.PumpUntilIdle());
  const auto entries = game.log.Entries();
  EXPECT_EQ(CountText(entries, "Request player stats from server for advertId: " + game.DeviceId()), 2u)
      << "asked at each game's end";
  // Neither the success nor the failure line may appear, which shows that no upload was even
  // tried.
  for (const auto& e : entries) EXPECT_FALSE(e.text.starts_with("PostPlayerStatsToServerCoroutine")) << e.text;
}

TEST(FirstGameBeforeARestore, AServerWithoutARecordGetsTheGamesHeldBack) {
  Recorded t;
  // A 404 settles the question: there is nothing to overwrite, so the held 150 points go up right
  // after the restore request, without waiting for another game.
  t.server.Script(std::string("GET ") + PLAYER_STATS, 404);
  EndGame(t.game.Store(), 150, true);
  ASSERT_TRUE(t.game.PumpUntilIdle());
  const auto bodies = UploadedBodies(t.server);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(bodies[0].starts_with(R"({"scorePoints":150,)")) << bodies[0];
  EXPECT_EQ(GPSC::LocalPlayerStats(t.game.Store())->gamesStarted, 1);
  EXPECT_EQ(RestoreRequests(t.server), 1u);
}

// The real server: what one installation uploads, a fresh installation on the same device restores,
// and the rank is computed from it.
TEST(RealServer, UploadRankAndRestoreOnAFreshInstallation) {
  // Declared before the server, so the folder outlives the database that is open inside it.
  TempFolder data;
  TestLeaderboard server(data / "leaderboard.db");
  PlayerStats uploaded;
  {
    StatsWorld game(server.Url());
    EndGame(game.Store(), 80, true);
    EndGame(game.Store(), 70, false);
    // The first game ends at 80 and sends nothing; the second brings the total to 150 and causes
    // the upload. The rank is asked for only after this line, when the server already has the
    // record.
    ASSERT_TRUE(game.PumpUntilLogged(LogLevel::Info, UPLOAD_OK));
    uploaded = *GPSC::LocalPlayerStats(game.Store());
    std::optional<LeaderboardStats> rank;
    GPSC::RequestGlobalRank(game.Store(), [&](const LeaderboardStats& s) { rank = s; });
    ASSERT_TRUE(game.PumpUntilIdle());
    EXPECT_EQ(rank, (LeaderboardStats{150, 1, 1, 0}));
  }
  {
    // The first game's scope has ended, so its controller is gone before this world brings its
    // own. Only the server and its database carry over.
    StatsWorld fresh(server.Url());
    ASSERT_EQ(GPSC::LocalPlayerStats(fresh.Store()), std::nullopt);
    std::optional<PlayerStats> restored;
    GPSC::RequestPlayerStatsFromServer([&](std::optional<PlayerStats> ps) { restored = std::move(ps); });
    ASSERT_TRUE(fresh.PumpUntilIdle());
    PlayerStats expected = uploaded;
    // The server returns the version sent in the upload, not the 0 of the stored copy, and stamps
    // the record with its own clock.
    expected.clientVersion = 1;
    expected.lastActivityTimestamp = server.nowMs;
    EXPECT_EQ(restored, expected);

    const size_t requests = server.Log().size();
    GPSC::SaveStats(fresh.Store(), *restored);
    fresh.run.Step(10);
    EXPECT_EQ(fresh.world.Routines().Count(), 0u) << "with no record before, nothing is uploaded";
    EXPECT_EQ(server.Log().size(), requests);
    EXPECT_EQ(GPSC::LocalPlayerStats(fresh.Store()), restored);
  }
}

// Whole games as the game plays and records them, at every table size and at the smallest and the
// largest stock pile: the server takes every upload the game's own client makes.
TEST(RealServer, TakesEveryUploadOfWholeGames) {
  TempFolder data;
  TestLeaderboard server(data / "leaderboard.db");
  StatsWorld game(server.Url());
  int uploads = 0;
  // Players run through 2, 3 and 4, piles alternate between 30 and 5, and difficulty goes from 0
  // to 1 in thirds. Game 5, for example, has 4 players, piles of 5 and difficulty 1/3. The pattern
  // repeats after 12 games, so each combination is played twice with different seeds.
  for (int i = 0; i < 24; ++i) {
    AutoPlayConfig config;
    config.players = 2 + i % 3;
    config.pileSize = i % 2 == 0 ? 30 : 5;
    config.difficulty = static_cast<float>(i % 4) / 3.0f;
    config.checkInvariants = false;
    int32_t score = 0;
    // The callback overwrites score at every event, so after the game it holds player 0's score
    // from the last one.
    const GameResult result =
        PlayOneGame(config, GameSeed(22, static_cast<uint64_t>(i)), [&](const AutoPlayEvent& e) { score = e.state.players[0].score; });
    ASSERT_GE(result.winner, 0);
    // Read before EndGame changes the record, because the expected upload depends on the old
    // total.
    const int64_t before = GPSC::GetPlayerStats(game.Store())->scorePoints;
    EndGame(game.Store(), score, result.winner == 0);
    // Repeats the client's rule: the new total must be above 100 and the score must have changed.
    // From 95, a game of 10 counts; from 105, a game of 0 does not.
    if (before + score > 100 && score > 0) ++uploads;
    // A game takes minutes: its upload is answered before the next one ends.
    ASSERT_TRUE(game.PumpUntilIdle());
  }
  // Keeps the test from passing with hardly any uploads to check.
  ASSERT_GT(uploads, 10);
  // The client may also ask for a record to restore; the uploads are the PUT lines.
  const auto uploadLines = [&] {
    std::vector<std::string> puts;
    for (const std::string& line : server.Log())
      if (line.find("\"PUT ") != std::string::npos) puts.push_back(line);
    return puts;
  };
  std::vector<std::string> puts = uploadLines();
  // Allows up to two seconds, since the server's log line may appear a little after the client has
  // its answer.
  for (int wait = 0; wait < 200 && static_cast<int>(puts.size()) < uploads; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    puts = uploadLines();
  }
  EXPECT_EQ(static_cast<int>(puts.size()), uploads);
  // The status follows the quoted request in a log line, so this finds any upload not answered
  // with 200.
  for (const std::string& line : puts) EXPECT_NE(line.find("\" 200 "), std::string::npos) << line;
  // The last check compares totals: the server's record under this device's identifier must have
  // the same score as the local one.
  EXPECT_EQ(server.Store().FindByKey(GPSC::LocalPlayerStats(game.Store())->advId)->scorePoints, GPSC::LocalPlayerStats(game.Store())->scorePoints);
}
