/*
 * Exercises the fetch and activate steps of the remote configuration against a local server, local
 * files and the cache file on disk. A fetch brings values in and an activation makes them readable
 * through GetValue, so the tests run the two in that order. The fixture turns the callbacks into
 * plain results by stepping a headless frame loop until one arrives. RemoteConfig keeps its state
 * for the whole process, so the fixture resets it around a test and again in Restart, which leaves
 * the cache file in place to imitate a new run of the game.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "AdsFixtures.h"
#include "ads/remote/RemoteConfig.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;
using remote::RemoteConfig;
using remote::TaskResult;

namespace {

// The cache age that Fetch accepts unless told otherwise. The stale cache case is dated six
// minutes back, just outside it.
constexpr auto FIVE_MINUTES = std::chrono::minutes(5);

// One value of each kind that matters here: a string whose text is itself JSON, an object, an
// array, and then a number, a boolean and a null, which GetValue leaves empty.
const char* CONFIG = R"({
  "AdMediator_settings": "{\"adMobAppId\": \"app-1234\"}",
  "AdMediator_turn_end": {"intervalSeconds": 120, "adUnits": [{"provider": "AdMob", "adUnitId": "i-1"}]},
  "AdMediator_list": [1, "two"],
  "count": 3,
  "flag": true,
  "nothing": null
})";

// A fresh service with its cache in a fresh folder, and a frame loop.
struct RemoteConfigTest : testing::Test {
  TempFolder folder;
  LogCapture log;
  ConfigServer server{CONFIG};
  // Its initializer reads the server and the folder, so both must be declared above it. Tests
  // change its url to send a later fetch elsewhere.
  RemoteConfig::Source source{server.Url(), folder.Path()};
  // Optional, so that Restart can end the world and build another within one test. The runner is
  // built on the world, so it is created after it and reset before it.
  std::optional<World> world;
  std::optional<HeadlessRunner> run;

  RemoteConfigTest() {
    // Values that an earlier test activated in this process would otherwise still be readable.
    RemoteConfig::ResetForTests();
    StartWorld();
  }
  ~RemoteConfigTest() override {
    run.reset();
    world.reset();
    RemoteConfig::ResetForTests();
  }
  // A new run of the game: the process forgets, the cache file stays.
  void Restart() {
    run.reset();
    world.reset();
    RemoteConfig::ResetForTests();
    StartWorld();
  }
  void StartWorld() {
    world.emplace();
    run.emplace(*world);
  }
  std::filesystem::path CacheFile() const { return folder.Path() / std::string(RemoteConfig::CACHE_FILE_NAME); }

  // The task's result, checking that it never ends inside the call.
  template <typename Start>
  TaskResult Await(Start start) {
    std::optional<TaskResult> result;
    start([&](const TaskResult& r) { result = r; });
    // No frame has been stepped yet, so a result at this point would have come from inside the
    // start call.
    EXPECT_FALSE(result) << "completed inside the call";
    // The deadline turns a task that never ends into a test failure instead of a hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < end) {
      run->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!result) ADD_FAILURE() << "never completed";
    // The failure above does not stop the test, so the caller still needs a result to look at.
    return result.value_or(TaskResult{TaskResult::Status::Cancelled, "never completed"});
  }
  TaskResult Fetch(std::chrono::seconds expiration = FIVE_MINUTES) {
    return Await([&](remote::TaskCallback done) { RemoteConfig::FetchAsync(*world, source, expiration, std::move(done)); });
  }
  TaskResult Activate() {
    return Await([&](remote::TaskCallback done) { RemoteConfig::ActivateAsync(*world, std::move(done)); });
  }
};

}  // namespace

TEST_F(RemoteConfigTest, FetchedValuesAreReadAfterActivationTextAsItIsStructuresAsJson) {
  ASSERT_TRUE(Fetch().IsCompleted());
  EXPECT_EQ(RemoteConfig::GetValue("AdMediator_settings"), "") << "not before activation";
  ASSERT_TRUE(Activate().IsCompleted());

  EXPECT_EQ(RemoteConfig::GetValue("AdMediator_settings"), R"({"adMobAppId": "app-1234"})");
  // Compared as parsed JSON, because writing an object out again may change its spacing and the
  // order of its keys.
  EXPECT_EQ(nlohmann::json::parse(RemoteConfig::GetValue("AdMediator_turn_end")),
            nlohmann::json::parse(R"({"intervalSeconds": 120, "adUnits": [{"provider": "AdMob", "adUnitId": "i-1"}]})"));
  EXPECT_EQ(RemoteConfig::GetValue("AdMediator_list"), R"([1,"two"])");
  for (const char* skipped : {"count", "flag", "nothing", "unknown", ""}) EXPECT_EQ(RemoteConfig::GetValue(skipped), "") << skipped;

  int skipLines = 0;
  // Searching with rfind from position 0 matches at the start of the line alone, and the
  // comparison adds 0 or 1 to the count.
  for (const LogEntry& e : log.Entries()) skipLines += e.text.rfind("Remote config value skipped, it is not text: ", 0) == 0;
  // The three are count, flag and nothing. The unknown and the empty name also read as empty but
  // add no such line.
  EXPECT_EQ(skipLines, 3);
}

TEST_F(RemoteConfigTest, AFetchWithinTheCacheExpirationMakesNoRequestEvenInTheNextRun) {
  ASSERT_TRUE(Fetch().IsCompleted());
  EXPECT_EQ(server.requests, 1);
  // The changed answer is a probe: had a later fetch asked the server, k would read "new" after
  // activation.
  server.Answer(200, R"({"k": "new"})");

  ASSERT_TRUE(Fetch().IsCompleted());
  EXPECT_EQ(server.requests, 1);
  Restart();
  ASSERT_TRUE(Fetch().IsCompleted());
  EXPECT_EQ(server.requests, 1) << "the cache file serves the next run";
  ASSERT_TRUE(Activate().IsCompleted());
  EXPECT_EQ(RemoteConfig::GetValue("k"), "");
  EXPECT_NE(RemoteConfig::GetValue("AdMediator_settings"), "");

  // An expiration of zero makes even a fresh cache too old, so the request count goes from 1 to 2.
  ASSERT_TRUE(Fetch(std::chrono::seconds(0)).IsCompleted());
  EXPECT_EQ(server.requests, 2);
  ASSERT_TRUE(Activate().IsCompleted());
  EXPECT_EQ(RemoteConfig::GetValue("k"), "new");
  EXPECT_EQ(RemoteConfig::GetValue("AdMediator_settings"), "") << "activation replaces the values as a whole";
}

TEST_F(RemoteConfigTest, AStaleForeignOrUnreadableCacheIsNotUsed) {
  ASSERT_TRUE(Fetch().IsCompleted());
  const auto cached = nlohmann::json::parse(ReadText(CacheFile()));
  const int64_t fetchTime = cached.at("fetchTimeMs").get<int64_t>();
  struct Case {
    const char* what;
    std::string file;
  };
  // Works on a copy, so a case differs from a good cache file in a single key.
  auto with = [&](const char* key, nlohmann::json value) {
    nlohmann::json changed = cached;
    changed[key] = std::move(value);
    return changed.dump();
  };
  const Case cases[] = {
      {"fetched six minutes ago", with("fetchTimeMs", fetchTime - 6 * 60 * 1000)},
      {"fetched in the future", with("fetchTimeMs", fetchTime + 60 * 60 * 1000)},
      {"fetched from another address", with("url", "http://127.0.0.1:1/config")},
      {"not JSON", "{\"url\": "},
      {"values not text", with("values", {{"a", 1}})},
  };
  // Counts the first fetch. Each case must add one request, which makes six at the end.
  int expected = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(CacheFile(), c.file);
    // The process forgets the earlier fetch, so the altered file is what the next fetch has to
    // judge.
    Restart();
    ASSERT_TRUE(Fetch().IsCompleted());
    EXPECT_EQ(server.requests, ++expected);
  }
}

TEST_F(RemoteConfigTest, BrokenAnswersAndFailedRequestsFaultTheFetchAndKeepWhatWasActive) {
  ASSERT_TRUE(Fetch().IsCompleted());
  ASSERT_TRUE(Activate().IsCompleted());
  struct Case {
    int status;
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {200, R"({"AdMediator_settings": )", "The remote configuration is not valid JSON: "},
      {200, "", "The remote configuration is not valid JSON: "},
      {200, R"(["AdMediator_settings"])", "The remote configuration is not a JSON object (it is array)"},
      {404, R"({"k": "v"})", "The remote configuration request failed: HTTP/1.1 404 Not Found"},
      {500, "", "The remote configuration request failed: HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server.Answer(c.status, c.body);
    // With zero expiration the good cache from the first fetch cannot stand in for the broken
    // answer.
    const TaskResult result = Fetch(std::chrono::seconds(0));
    EXPECT_TRUE(result.IsFaulted());
    // Only the beginning is compared, since some of these messages go on with details of the parse
    // error.
    EXPECT_EQ(result.error.substr(0, std::string(c.error).size()), c.error) << result.error;
    ASSERT_TRUE(Activate().IsCompleted());
    EXPECT_EQ(RemoteConfig::GetValue("AdMediator_settings"), R"({"adMobAppId": "app-1234"})");
  }

  // A failed fetch leaves the cache as it was.
  Restart();
  // The server still gives the 500 answer of the last case, so this fetch can succeed only from
  // the cache file.
  ASSERT_TRUE(Fetch().IsCompleted());
  ASSERT_TRUE(Activate().IsCompleted());
  EXPECT_EQ(RemoteConfig::GetValue("AdMediator_settings"), R"({"adMobAppId": "app-1234"})");
}

TEST_F(RemoteConfigTest, AnUnreachableServerFaultsTheFetch) {
  source.url = "http://127.0.0.1:1/config";
  const TaskResult result = Fetch();
  EXPECT_TRUE(result.IsFaulted());
  // What follows the prefix depends on how the connection failed, so it is left open.
  EXPECT_EQ(result.error.rfind("The remote configuration request failed: ", 0), 0u) << result.error;
}

TEST_F(RemoteConfigTest, ALocalFileIsReadAtTheNextFrameEveryTimeAndNotCached) {
  // The space in the name makes the last address form below prove that %20 is decoded.
  const std::filesystem::path file = folder.Path() / "my config.json";
  WriteText(file, R"({"AdMediator_joker": {"adUnits": []}, "k": "one"})");
  // The same file as a plain path, as a file address without a host, and as one that names
  // localhost.
  for (const std::string& place : {file.string(), "file://" + file.string(), "file://localhost" + folder.Path().string() + "/my%20config.json"}) {
    SCOPED_TRACE(place);
    source.url = place;
    ASSERT_TRUE(Fetch().IsCompleted());
    ASSERT_TRUE(Activate().IsCompleted());
    EXPECT_EQ(RemoteConfig::GetValue("k"), "one");
    EXPECT_EQ(RemoteConfig::GetValue("AdMediator_joker"), R"({"adUnits":[]})");
  }
  WriteText(file, R"({"k": "two"})");
  // The previous fetch is well within five minutes, yet the new text must be read, because a local
  // file bypasses the expiration.
  ASSERT_TRUE(Fetch().IsCompleted());
  ASSERT_TRUE(Activate().IsCompleted());
  EXPECT_EQ(RemoteConfig::GetValue("k"), "two");
  EXPECT_EQ(server.requests, 0);
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));

  WriteText(file, "{broken");
  EXPECT_TRUE(Fetch().IsFaulted());
}

TEST_F(RemoteConfigTest, AMissingSourceFaultsWithAClearText) {
  struct Case {
    std::string source;
    const char* error;
  };
  const Case cases[] = {
      {(folder.Path() / "absent.json").string(), "The remote configuration file cannot be read: No such file or directory"},
      {"ftp://127.0.0.1/config", "The remote configuration address is not supported"},
      {"file://elsewhere/config.json", "The remote configuration address is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    source.url = c.source;
    const TaskResult result = Fetch();
    EXPECT_TRUE(result.IsFaulted());
    EXPECT_EQ(result.error, c.error);
  }
  source.url.clear();
  EXPECT_EQ(Fetch().error, "No remote configuration source is set");
}

