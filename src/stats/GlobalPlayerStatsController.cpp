/*
 * Keeps the player's statistics in the preference store and exchanges them with a leaderboard
 * server. SaveStats stores a result first and uploads it only when the score has changed; the
 * request methods fetch the player's stats or world rank and answer through callbacks. The
 * requests run as coroutines on the one shared instance, which outlives screen changes, so they
 * need an instance whose Awake has run. The last world rank is cached and reused while its points
 * match the stored score.
 */
#include "stats/GlobalPlayerStatsController.h"

#include <cstdlib>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/http/Http.h"
#include "stats/Guid.h"

using runtime::Log;

namespace {

constexpr std::string_view PLAYER_STATS_PATH = "/rest/leaderboard/v3/playerStats";
constexpr std::string_view LEADERBOARD_STATS_PATH = "/rest/leaderboard/v3/leaderboardStats";
constexpr std::string_view NO_DEVICE_IDENTIFIER = "n/a";

// Empty text counts as blank too, since the search then finds nothing.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

}  // namespace

GlobalPlayerStatsController* GlobalPlayerStatsController::Instance() { return _instance; }

void GlobalPlayerStatsController::Awake() {
  // The first instance stays the shared one; a later one changes nothing and is not kept across
  // screens by this code.
  if (_instance) return;
  _instance = this;
  // Only roots survive screen changes, and the requests must outlive the screen that made us.
  if (Object().Parent()) Object().SetParent(nullptr);
  Object().KeepAcrossScreens();
}

void GlobalPlayerStatsController::OnDestroy() {
  // A surplus instance being destroyed must not clear the pointer to the shared one.
  if (_instance == this) _instance = nullptr;
}

// Logs the missing instance by the operation's name and returns null, so callers have to check the
// result before starting a routine.
GlobalPlayerStatsController* GlobalPlayerStatsController::SharedFor(std::string_view operation) {
  if (!_instance) Log::Error("No GlobalPlayerStatsController to run " + std::string(operation));
  return _instance;
}

// No stored text and unreadable text both give no value; only the second is logged. Readable stats
// pass through FixBustedPlayerStats on each read, so callers see corrected counters.
std::optional<PlayerStats> GlobalPlayerStatsController::LocalPlayerStats() {
  const std::string text = runtime::Preferences().GetString(PLAYER_STATS_KEY, "");
  if (text.empty()) return std::nullopt;
  std::string error;
  std::optional<PlayerStats> ps = PlayerStatsFromJson(text, error);
  if (!error.empty()) {
    // We never write such a text; it stays as it is in case it can be recovered by hand.
    Log::Warning("The stored player stats are unreadable and left as they are: " + error);
    return std::nullopt;
  }
  FixBustedPlayerStats(ps);
  return ps;
}

void GlobalPlayerStatsController::LocalPlayerStats(const PlayerStats& stats) {
  runtime::Preferences().SetString(PLAYER_STATS_KEY, ToJson(stats));
}

// Makes the lost games follow from the other two counters: 10 started and 4 won give 6 lost,
// whatever was stored. That correction is made on the value in hand and reaches the store only
// when the stats are next written. The score cap below is tried once per store.
void GlobalPlayerStatsController::FixBustedPlayerStats(std::optional<PlayerStats>& ps) {
  if (!ps) return;
  // The counters are 32-bit and wrap as such.
  const auto lost = static_cast<int32_t>(static_cast<uint32_t>(ps->gamesStarted) - static_cast<uint32_t>(ps->gamesWon));
  if (lost != ps->gamesLost) {
    Log::Warning("Fixing lost games counter");
    ps->gamesLost = lost;
  }
  runtime::PreferenceStore& prefs = runtime::Preferences();
  // CLIENT_VERSION_KEY doubles as the mark that the cap was already tried: it reads 0 until the
  // line at the end sets it to 1. Later scores are not capped.
  if (prefs.GetInt(CLIENT_VERSION_KEY, 0) == 0 && ps->gamesStarted >= 1) {
    const auto cap = static_cast<int32_t>(static_cast<uint32_t>(ps->gamesStarted) * static_cast<uint32_t>(MAX_SCORE_PER_GAME));
    if (ps->scorePoints > cap) {
      Log::Warning("Fixing too much score points");
      ps->scorePoints = cap;
      // This overload only writes, so saving from here does not lead back into the repair.
      LocalPlayerStats(*ps);
    }
  }
  prefs.SetInt(CLIENT_VERSION_KEY, 1);
}

// Stored stats win over the generator. With none, the generator's result is stored before it is
// returned, so the next call finds it; an empty generator means default stats, and one that
// returns nothing leaves the store alone.
std::optional<PlayerStats> GlobalPlayerStatsController::GetPlayerStats(const Generator& generator) {
  if (std::optional<PlayerStats> stored = LocalPlayerStats()) return stored;
  std::optional<PlayerStats> made = generator ? generator() : DefaultPlayerStatsGenerator();
  if (made) LocalPlayerStats(*made);
  return made;
}

PlayerStats GlobalPlayerStatsController::DefaultPlayerStatsGenerator() { return PlayerStats{}; }

void GlobalPlayerStatsController::SaveStats(PlayerStats stats) {
  if (IsBlank(stats.clientId)) stats.clientId = NewGuidText();
  // Has to be read before the write below, or the old score would be gone and the comparison would
  // never see a change.
  const std::optional<PlayerStats> previous = LocalPlayerStats();
  LocalPlayerStats(stats);
  // The first save has nothing to compare with and is not uploaded, nor is a score at or below
  // MIN_UPLOAD_SCORE or one equal to the score before.
  const bool upload = previous && stats.scorePoints > MIN_UPLOAD_SCORE && stats.scorePoints != previous->scorePoints;
  if (upload) {
    // Without a device identifier the old advId is cleared, so the upload does not carry an
    // outdated one. The second write puts the new state of advId in the store as well.
    if (!RunWithDeviceIdentifier([&](const std::string& id) { stats.advId = id; })) stats.advId.clear();
    LocalPlayerStats(stats);
  }
  // This is what makes a finished game last: a crash later must not lose it.
  runtime::Preferences().Flush();
  if (!upload) return;
  if (GlobalPlayerStatsController* shared = SharedFor("the upload")) shared->PostPlayerStatsToServer(std::move(stats));
}

std::optional<LeaderboardStats> GlobalPlayerStatsController::LocalLeaderboardStats() { return _localLeaderboardStats; }

void GlobalPlayerStatsController::LocalLeaderboardStats(std::optional<LeaderboardStats> stats) {
  _localLeaderboardStats = stats;
}

// Runs the callback before returning, and only when there is an identifier, so callers may capture
// locals by reference and use the result at once. Without a world the placeholder is used, which
// counts as no identifier.
bool GlobalPlayerStatsController::RunWithDeviceIdentifier(const std::function<void(const std::string&)>& callback) {
  const std::string id =
      runtime::World::Exists() ? runtime::World::Current().GetPlatform().DeviceIdentifier() : std::string(NO_DEVICE_IDENTIFIER);
  if (id == NO_DEVICE_IDENTIFIER) return false;
  Log::Info("Device Id received: " + id);
  callback(id);
  return true;
}

void GlobalPlayerStatsController::PostPlayerStatsToServer(PlayerStats stats) {
  // Set on this copy only: the version goes to the server, not into the stored stats.
  stats.clientVersion = CLIENT_VERSION;
  StartRoutine("PostPlayerStatsToServerCoroutine", PostPlayerStatsToServerCoroutine(ToJson(stats)));
}

// The text is taken by value because the coroutine resumes after its caller has returned. The
// outcome is only logged, and nothing here sends a failed upload again.
runtime::Routine GlobalPlayerStatsController::PostPlayerStatsToServerCoroutine(std::string json) {
  const auto response = runtime::HttpPut(serverUrl + std::string(PLAYER_STATS_PATH), std::move(json));
  co_await runtime::WaitForResponse(response);
  if (response->Failed())
    Log::Error("PostPlayerStatsToServerCoroutine failed: " + response->error);
  else
    Log::Info("PostPlayerStatsToServerCoroutine success");
}

void GlobalPlayerStatsController::RequestPlayerStatsFromServer(std::function<void(std::optional<PlayerStats>)> callback) {
  std::string identifier;
  // With no usable identifier the callback gets its empty answer at once, before this method
  // returns; otherwise the answer comes from the routine later.
  if (!RunWithDeviceIdentifier([&](const std::string& id) { identifier = id; }) || IsBlank(identifier)) {
    callback(std::nullopt);
    return;
  }
  GlobalPlayerStatsController* shared = SharedFor("the player stats request");
  if (!shared) return;
  Log::Info("Request player stats from server for advertId: " + identifier);
  shared->StartRoutine("RequestPlayerStatsFromServer",
                       shared->RequestPlayerStatsFromServerCoroutine(std::move(identifier), std::move(callback)));
}

runtime::Routine GlobalPlayerStatsController::RequestPlayerStatsFromServerCoroutine(
    std::string identifier, std::function<void(std::optional<PlayerStats>)> callback) {
  // The identifier is escaped so that characters such as & or = cannot break up the query.
  const auto response =
      runtime::HttpGet(serverUrl + std::string(PLAYER_STATS_PATH) + "?advId=" + runtime::EscapeQueryValue(identifier));
  co_await runtime::WaitForResponse(response);
  std::optional<PlayerStats> result;
  if (response->Failed()) {
    Log::Info(response->error);
  } else {
    Log::Info("Server response:\n" + response->body);
    std::string error;
    result = PlayerStatsFromJson(response->body, error);
    if (!error.empty()) {
      Log::Error("The server's player stats are unreadable: " + error);
      co_return;
    }
  }
  // A failed request, or an answer that holds no stats but is no error, yields fresh stats with
  // the identifier as both ids. The callback therefore gets a value here, unlike the empty one for
  // a missing identifier.
  if (!result) {
    result.emplace();
    result->advId = identifier;
    result->clientId = identifier;
  }
  callback(std::move(result));
}

// The rank belongs to a score, so without stored stats there is nothing to ask and neither
// callback runs. A cached rank for the same points is handed over at once, before this method
// returns; otherwise the server is asked.
void GlobalPlayerStatsController::RequestGlobalRank(std::function<void(const LeaderboardStats&)> callback,
                                                    std::function<void()> onFailure) {
  const std::optional<PlayerStats> stored = LocalPlayerStats();
  if (!stored) return;
  if (_localLeaderboardStats && _localLeaderboardStats->points == stored->scorePoints) {
    // A copy, because the callback may replace the cached rank while still using its argument.
    const LeaderboardStats known = *_localLeaderboardStats;
    callback(known);
    return;
  }
  if (GlobalPlayerStatsController* shared = SharedFor("the world rank request"))
    shared->StartRoutine("RequestGlobalRank", shared->RequestGlobalRankCoroutine(stored->scorePoints, std::move(callback),
                                                                                    std::move(onFailure)));
}

runtime::Routine GlobalPlayerStatsController::RequestGlobalRankCoroutine(int64_t points,
                                                                         std::function<void(const LeaderboardStats&)> callback,
                                                                         std::function<void()> onFailure) {
  // Capturing by reference holds across the wait: onFailure is a parameter and lives in the
  // coroutine's own frame.
  auto failed = [&onFailure] {
    if (onFailure) onFailure();
  };
  const std::string url = serverUrl + std::string(LEADERBOARD_STATS_PATH) + "?points=" + std::to_string(points) +
                          "&clientVersion=" + std::to_string(CLIENT_VERSION) + "&hours=" + std::to_string(STATS_TIME_RANGE_HOURS);
  const auto response = runtime::HttpGet(url);
  co_await runtime::WaitForResponse(response);
  if (response->Failed()) {
    Log::Error(response->error);
    failed();
    co_return;
  }
  // A blank body is sorted out before parsing, so it is logged as a warning and not as unreadable
  // data.
  if (IsBlank(response->body)) {
    Log::Warning("Empty response");
    failed();
    co_return;
  }
  std::string error;
  const std::optional<LeaderboardStats> stats = LeaderboardStatsFromJson(response->body, error);
  if (!stats) {
    Log::Error("The server's world rank is unreadable: " + error);
    failed();
    co_return;
  }
  // Cached before the callback runs, so a request made from inside it can already find this rank.
  _localLeaderboardStats = stats;
  callback(*stats);
}

// The command line wins over the environment, and the default fills in when both are empty.
// Trailing slashes are cut because the request paths begin with one; a lone "/" is left as it is.
std::string GlobalPlayerStatsController::ServerUrlFrom(std::string_view commandLine, const char* environment) {
  std::string url(commandLine);
  if (url.empty() && environment) url = environment;
  if (url.empty()) url = DEFAULT_SERVER_URL;
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return url;
}

std::string GlobalPlayerStatsController::ConfiguredServerUrl() {
  // std::getenv returns null for an unset variable, which ServerUrlFrom takes as not given.
  return ServerUrlFrom(_configuredServerUrl, std::getenv(SERVER_URL_VARIABLE));
}

void GlobalPlayerStatsController::SetConfiguredServerUrl(std::string url) { _configuredServerUrl = std::move(url); }
