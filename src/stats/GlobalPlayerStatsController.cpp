/*
 * Keeps the player's statistics as JSON text in the preference store and exchanges them with the
 * leaderboard server. A finished game enters through SaveStats, which stores it and then uploads
 * it, merely flushes it or, while a restore is owed, asks for the restore again. Answers to a
 * restore end in SettleRestore, which merges the two records, clears the owed mark and stores the
 * result. Requests run as coroutines of the shared instance, so one must have woken before any of
 * them can start; reading and storing the local record works without it.
 */
#include "stats/GlobalPlayerStatsController.h"

#include <cstdlib>
#include <limits>
#include <utility>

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

using ServerFailure = GlobalPlayerStatsController::ServerFailure;

// No status means that no answer came at all.
ServerFailure FailureOf(const runtime::HttpResponse& response) {
  return response.status == 0 ? ServerFailure::Unreachable : ServerFailure::BadAnswer;
}

// The device identifier, when the platform has one that is not blank.
std::optional<std::string> UsableDeviceIdentifier() {
  std::string identifier;
  // The callback runs before RunWithDeviceIdentifier returns, so capturing the local by reference
  // is sound and IsBlank sees the filled value.
  if (!GlobalPlayerStatsController::RunWithDeviceIdentifier([&](const std::string& id) { identifier = id; }) ||
      IsBlank(identifier))
    return std::nullopt;
  return identifier;
}

// The identifier fills both ids. As callers pass one that is not blank, SettleRestore has no need
// to make a new clientId for such a record.
PlayerStats FreshRecordFor(const std::string& identifier) {
  PlayerStats fresh;
  fresh.advId = identifier;
  fresh.clientId = identifier;
  return fresh;
}

// Saturates: the server's figures come from outside and must not wrap.
template <typename T>
T SaturatingAdd(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
  // the direction. For 32 bits, 2147483647 + 1 stays at 2147483647.
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// The server's record of this player with the games played here before it was restored.
PlayerStats WithGamesAdded(PlayerStats server, const PlayerStats& here) {
  server.scorePoints = SaturatingAdd(server.scorePoints, here.scorePoints);
  server.gamesStarted = SaturatingAdd(server.gamesStarted, here.gamesStarted);
  server.gamesWon = SaturatingAdd(server.gamesWon, here.gamesWon);
  server.gamesLost = SaturatingAdd(server.gamesLost, here.gamesLost);
  // The server's clientId wins, and the local one only fills a blank. The advId stays the server's
  // until Upload sets it.
  if (IsBlank(server.clientId)) server.clientId = here.clientId;
  return server;
}

// The stored text when it holds no record we can read, so that a record written over it would lose it.
std::optional<std::string> UnreadableStoredText(const runtime::PreferenceStore& prefs) {
  std::string text = prefs.GetString(GlobalPlayerStatsController::PLAYER_STATS_KEY, "");
  if (text.empty()) return std::nullopt;
  std::string error;
  // Only the error text decides. A text that parses without error but holds no record is not kept
  // aside.
  PlayerStatsFromJson(text, error);
  if (error.empty()) return std::nullopt;
  return text;
}

// Moves an unreadable stored text to the first free backup key: it may hold games that can be
// recovered by hand.
void KeepUnreadableStoredText(runtime::PreferenceStore& prefs) {
  const std::optional<std::string> text = UnreadableStoredText(prefs);
  if (!text) return;
  const std::string first(GlobalPlayerStatsController::UNREADABLE_PLAYER_STATS_KEY);
  std::string key = first;
  // The first key carries no number, so counting starts at 2. Taking the first free key leaves
  // earlier backups untouched.
  for (int n = 2; prefs.HasKey(key); ++n) key = first + "." + std::to_string(n);
  if (!prefs.SetString(key, *text)) return;
  Log::Warning("The unreadable player stats are kept under " + key);
}

}  // namespace

GlobalPlayerStatsController* GlobalPlayerStatsController::Instance() { return _instance; }

void GlobalPlayerStatsController::Awake() {
  // A later instance leaves here, before it is detached or kept, and so ends with its screen.
  if (_instance) return;
  _instance = this;
  // Only roots survive screen changes, and the requests must outlive the screen that made us.
  if (Object().Parent()) Object().SetParent(nullptr);
  Object().KeepAcrossScreens();
}

void GlobalPlayerStatsController::OnDestroy() {
  // A later instance also comes through here when its screen closes, and must not clear the
  // pointer to the shared one.
  if (_instance == this) _instance = nullptr;
}

// Gives null after logging, so each caller has to check the result before starting a routine.
GlobalPlayerStatsController* GlobalPlayerStatsController::SharedFor(std::string_view operation) {
  if (!_instance) Log::Error("No GlobalPlayerStatsController to run " + std::string(operation));
  return _instance;
}

std::optional<PlayerStats> GlobalPlayerStatsController::LocalPlayerStats(runtime::PreferenceStore& prefs) {
  const std::string text = prefs.GetString(PLAYER_STATS_KEY, "");
  if (text.empty()) return std::nullopt;
  std::string error;
  std::optional<PlayerStats> ps = PlayerStatsFromJson(text, error);
  if (!error.empty()) {
    // We never write such a text; it is kept aside when a record is stored (KeepUnreadableStoredText).
    Log::Warning("The stored player stats are unreadable: " + error);
    return std::nullopt;
  }
  // Reading can therefore write: the repair may store a capped score, and it sets the version
  // mark. A corrected lost counter alone is not written back, so each read corrects it again until
  // the record is saved.
  FixBustedPlayerStats(prefs, ps);
  return ps;
}

void GlobalPlayerStatsController::LocalPlayerStats(runtime::PreferenceStore& prefs, const PlayerStats& stats) {
  // Must come before the write below, which replaces the text. Nothing is flushed here; callers
  // that need the record to last flush it themselves.
  KeepUnreadableStoredText(prefs);
  prefs.SetString(PLAYER_STATS_KEY, ToJson(stats));
}

void GlobalPlayerStatsController::FixBustedPlayerStats(runtime::PreferenceStore& prefs, std::optional<PlayerStats>& ps) {
  // Returning before the version mark is set leaves the one-time cap open for the first record
  // that is really read.
  if (!ps) return;
  // The counters are 32-bit and wrap as such.
  const auto lost = static_cast<int32_t>(static_cast<uint32_t>(ps->gamesStarted) - static_cast<uint32_t>(ps->gamesWon));
  if (lost != ps->gamesLost) {
    Log::Warning("Fixing lost games counter");
    ps->gamesLost = lost;
  }
  if (prefs.GetInt(CLIENT_VERSION_KEY, 0) == 0 && ps->gamesStarted >= 1) {
    // The cap counts games started: 3 games allow 3 * 1543 = 4629 points, so a stored 5000 becomes
    // 4629.
    const auto cap = static_cast<int32_t>(static_cast<uint32_t>(ps->gamesStarted) * static_cast<uint32_t>(MAX_SCORE_PER_GAME));
    if (ps->scorePoints > cap) {
      Log::Warning("Fixing too much score points");
      ps->scorePoints = cap;
      // The storing overload checks the old text with the parser directly, not through the reading
      // overload, so this does not recurse.
      LocalPlayerStats(prefs, *ps);
    }
  }
  // Set even when nothing was capped, so scores earned from now on are not measured against the
  // cap.
  prefs.SetInt(CLIENT_VERSION_KEY, 1);
}

std::optional<PlayerStats> GlobalPlayerStatsController::GetPlayerStats(runtime::PreferenceStore& prefs, const Generator& generator) {
  // An unreadable text also counts as no record here. The new record then takes its place, and the
  // old text is kept aside.
  if (std::optional<PlayerStats> stored = LocalPlayerStats(prefs)) return stored;
  std::optional<PlayerStats> made = generator ? generator() : DefaultPlayerStatsGenerator();
  // A generator may decline. Nothing is stored then, and the next call asks it again.
  if (!made) return made;
  LocalPlayerStats(prefs, *made);
  // A record begun here, not taken from the older counters: the server may hold this player's
  // record from an earlier installation on the device.
  if (!generator) prefs.SetInt(RESTORE_PENDING_KEY, 1);
  return made;
}

PlayerStats GlobalPlayerStatsController::DefaultPlayerStatsGenerator() { return PlayerStats{}; }

void GlobalPlayerStatsController::SaveStats(runtime::PreferenceStore& prefs, PlayerStats stats) {
  if (IsBlank(stats.clientId)) stats.clientId = NewGuidText();
  // Has to be read before the new record overwrites it, as the score comparison below needs the
  // old one.
  const std::optional<PlayerStats> previous = LocalPlayerStats(prefs);
  LocalPlayerStats(prefs, stats);
  const bool pending = RestorePending(prefs);
  // Going from 150 to 180 points uploads. An unchanged 150, a total of 90 or a first record
  // without a predecessor is only stored. Upload flushes by itself, hence the early return.
  if (!pending && previous && stats.scorePoints > MIN_UPLOAD_SCORE && stats.scorePoints != previous->scorePoints) {
    Upload(prefs, std::move(stats));
    return;
  }
  // This is what makes a finished game last: a crash later must not lose it.
  prefs.Flush();
  // No callbacks are needed: the record just stored is what SettleRestore will merge when the
  // answer comes.
  if (pending) RestorePlayerStats(prefs, {}, {});
}

void GlobalPlayerStatsController::Upload(runtime::PreferenceStore& prefs, PlayerStats stats) {
  // The advId always reflects the device at the time of the upload; an older value is cleared when
  // there is no identifier.
  if (!RunWithDeviceIdentifier([&](const std::string& id) { stats.advId = id; })) stats.advId.clear();
  LocalPlayerStats(prefs, stats);
  // Flushing before the request starts makes the record last however the request ends. Without a
  // shared instance it is still stored, just not sent.
  prefs.Flush();
  if (GlobalPlayerStatsController* shared = SharedFor("the upload")) shared->PostPlayerStatsToServer(std::move(stats));
}

bool GlobalPlayerStatsController::RestorePending(const runtime::PreferenceStore& prefs) {
  return prefs.GetInt(RESTORE_PENDING_KEY, 0) != 0; }

void GlobalPlayerStatsController::RestorePlayerStats(runtime::PreferenceStore& prefs,
                                                     std::function<void(const PlayerStats&)> onRestored,
                                                     FailureCallback onFailure) {
  GlobalPlayerStatsController* shared = SharedFor("the player stats request");
  if (!shared) return;
  const std::optional<std::string> identifier = UsableDeviceIdentifier();
  if (!identifier) {
    // The empty identifier keeps SettleRestore from making a fresh record, so the result is the
    // stored record or none. With none, onRestored is not called.
    const std::optional<PlayerStats> settled = SettleRestore(prefs, std::nullopt, "");
    if (settled && onRestored) onRestored(*settled);
    return;
  }
  // Games that end before the answer must wait for it as well.
  if (!LocalPlayerStats(prefs)) prefs.SetInt(RESTORE_PENDING_KEY, 1);
  // Read before the push, which makes the list non-empty. Callers without callbacks are listed as
  // well, because the list itself marks a request as under way.
  const bool underWay = !shared->_restoreWaiters.empty();
  shared->_restoreWaiters.push_back({std::move(onRestored), std::move(onFailure)});
  if (underWay) return;
  Log::Info("Request player stats from server for advertId: " + *identifier);
  // The answer arrives in a later frame and uses prefs by reference, so the store must outlive the
  // request.
  shared->StartRoutine(
      "RestorePlayerStats",
      shared->RequestPlayerStatsFromServerCoroutine(
          *identifier,
          [shared, &prefs, id = *identifier](const std::optional<PlayerStats>& server) {
            // Settled once for all waiters and before any of them is told, so they find the final
            // record in the store.
            const std::optional<PlayerStats> settled = SettleRestore(prefs, server, id);
            // Emptying the list first lets a callback ask for another restore: it sees none under
            // way, and its entry does not disturb the list being walked.
            for (RestoreWaiter& w : std::exchange(shared->_restoreWaiters, {}))
              if (w.onRestored && settled) w.onRestored(*settled);
          },
          [shared](ServerFailure why) {
            // The owed mark is left alone, so while it is set the next SaveStats asks again.
            for (RestoreWaiter& w : std::exchange(shared->_restoreWaiters, {}))
              if (w.onFailure) w.onFailure(why);
          }));
}

std::optional<PlayerStats> GlobalPlayerStatsController::SettleRestore(runtime::PreferenceStore& prefs,
                                                                      const std::optional<PlayerStats>& server,
                                                                      const std::string& identifier) {
  // Read when the answer arrives, not when it was asked for, so games finished in between are
  // included.
  const std::optional<PlayerStats> here = LocalPlayerStats(prefs);
  std::optional<PlayerStats> settled;
  if (server)
    settled = here ? WithGamesAdded(*server, *here) : *server;
  else if (here)
    settled = here;
  else if (!identifier.empty())
    settled = FreshRecordFor(identifier);
  // A mark that outlived the merged record would make a later restore add the same games again, so
  // both changes are made before one flush.
  prefs.DeleteKey(RESTORE_PENDING_KEY);
  // Reached without a record when the server, the store and the device identifier all have nothing
  // to offer.
  if (!settled) {
    prefs.Flush();
    return settled;
  }
  if (!identifier.empty()) Log::Info("Player stats restored from server");
  if (IsBlank(settled->clientId)) settled->clientId = NewGuidText();
  // Uploads were held back while the restore was owed: what the server lacks goes up now.
  const int64_t known = server ? server->scorePoints : 0;
  // With 500 points on the server and 120 here, the merged 620 goes up. With 500 there and no
  // record here nothing is new, so it is only stored. Without a server record, a local 150 is
  // compared with 0 and goes up.
  if (settled->scorePoints > MIN_UPLOAD_SCORE && settled->scorePoints != known) {
    Upload(prefs, *settled);
  } else {
    LocalPlayerStats(prefs, *settled);
    prefs.Flush();
  }
  return settled;
}

std::optional<LeaderboardStats> GlobalPlayerStatsController::LocalLeaderboardStats() { return _localLeaderboardStats; }

// Passing none makes the next RequestGlobalRank ask the server again.
void GlobalPlayerStatsController::LocalLeaderboardStats(std::optional<LeaderboardStats> stats) {
  _localLeaderboardStats = stats;
}

bool GlobalPlayerStatsController::RunWithDeviceIdentifier(const std::function<void(const std::string&)>& callback) {
  // The device of the shared instance's world; without an instance there is none to ask.
  const std::string id = _instance ? _instance->GetWorld().GetPlatform().DeviceIdentifier() : std::string(NO_DEVICE_IDENTIFIER);
  // Only the "n/a" text is turned away here. A blank identifier is passed on, and
  // UsableDeviceIdentifier filters it for the requests.
  if (id == NO_DEVICE_IDENTIFIER) return false;
  Log::Info("Device Id received: " + id);
  callback(id);
  return true;
}

void GlobalPlayerStatsController::PostPlayerStatsToServer(PlayerStats stats) {
  // Stamped on the copy that is sent; the stored record is not touched.
  stats.clientVersion = CLIENT_VERSION;
  StartRoutine("PostPlayerStatsToServerCoroutine", PostPlayerStatsToServerCoroutine(ToJson(stats)));
}

// The text is taken by value so that the coroutine owns it across the wait. A failure is only
// logged, but every upload carries the whole record, so a later one makes up for it.
runtime::Routine GlobalPlayerStatsController::PostPlayerStatsToServerCoroutine(std::string json) {
  const auto response = runtime::HttpPut(GetWorld(), serverUrl + std::string(PLAYER_STATS_PATH), std::move(json));
  co_await runtime::WaitForResponse(response);
  if (response->Failed())
    Log::Error("PostPlayerStatsToServerCoroutine failed: " + response->error);
  else
    Log::Info("PostPlayerStatsToServerCoroutine success");
}

// Unlike RestorePlayerStats, this neither reads nor changes the stored record, and each call sends
// its own request.
void GlobalPlayerStatsController::RequestPlayerStatsFromServer(std::function<void(std::optional<PlayerStats>)> callback,
                                                               FailureCallback onFailure) {
  GlobalPlayerStatsController* shared = SharedFor("the player stats request");
  if (!shared) return;
  const std::optional<std::string> identifier = UsableDeviceIdentifier();
  if (!identifier) {
    callback(std::nullopt);
    return;
  }
  Log::Info("Request player stats from server for advertId: " + *identifier);
  shared->StartRoutine("RequestPlayerStatsFromServer",
                       shared->RequestPlayerStatsFromServerCoroutine(
                           *identifier,
                           [callback = std::move(callback), id = *identifier](const std::optional<PlayerStats>& server) {
                             callback(server ? *server : FreshRecordFor(id));
                           },
                           std::move(onFailure)));
}

runtime::Routine GlobalPlayerStatsController::RequestPlayerStatsFromServerCoroutine(
    std::string identifier, std::function<void(std::optional<PlayerStats>)> answered, FailureCallback onFailure) {
  const auto response =
      runtime::HttpGet(GetWorld(), serverUrl + std::string(PLAYER_STATS_PATH) + "?advId=" + runtime::EscapeQueryValue(identifier));
  co_await runtime::WaitForResponse(response);
  // The reference stays valid after the wait, because onFailure is a by-value parameter and lives
  // in the coroutine's frame.
  auto failed = [&onFailure](ServerFailure why) {
    if (onFailure) onFailure(why);
  };
  if (response->Failed()) {
    Log::Info(response->error);
    // Only "not found" says that the server has no record for the device; any other failure leaves
    // the question open.
    if (response->status == 404)
      answered(std::nullopt);
    else
      failed(FailureOf(*response));
    co_return;
  }
  Log::Info("Server response:\n" + response->body);
  std::string error;
  std::optional<PlayerStats> record = PlayerStatsFromJson(response->body, error);
  // The error is tested, not the record, because a missing record without an error is a valid
  // answer.
  if (!error.empty()) {
    Log::Error("The server's player stats are unreadable: " + error);
    failed(ServerFailure::BadAnswer);
    co_return;
  }
  // An empty body is none: no record there.
  answered(record);
}

void GlobalPlayerStatsController::RequestGlobalRank(runtime::PreferenceStore& prefs,
                                                    std::function<void(const LeaderboardStats&)> callback,
                                                    FailureCallback onFailure) {
  const std::optional<PlayerStats> stored = LocalPlayerStats(prefs);
  // Without a stored record there is no score to rank, and neither callback is called.
  if (!stored) return;
  // A rank holds for one score only: an answer for 620 points serves while 620 are stored, and at
  // 640 the server is asked.
  if (_localLeaderboardStats && _localLeaderboardStats->points == stored->scorePoints) {
    // Copied because the callback may replace the cached answer while still using its argument.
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
                                                                         FailureCallback onFailure) {
  auto failed = [&onFailure](ServerFailure why) {
    if (onFailure) onFailure(why);
  };
  const std::string url = serverUrl + std::string(LEADERBOARD_STATS_PATH) + "?points=" + std::to_string(points) +
                          "&clientVersion=" + std::to_string(CLIENT_VERSION) + "&hours=" + std::to_string(STATS_TIME_RANGE_HOURS);
  const auto response = runtime::HttpGet(GetWorld(), url);
  co_await runtime::WaitForResponse(response);
  if (response->Failed()) {
    Log::Error(response->error);
    failed(FailureOf(*response));
    co_return;
  }
  // A blank body is a failure here, unlike in the player stats request, where it means that there
  // is no record.
  if (IsBlank(response->body)) {
    Log::Warning("Empty response");
    failed(ServerFailure::BadAnswer);
    co_return;
  }
  std::string error;
  const std::optional<LeaderboardStats> stats = LeaderboardStatsFromJson(response->body, error);
  if (!stats) {
    Log::Error("The server's world rank is unreadable: " + error);
    failed(ServerFailure::BadAnswer);
    co_return;
  }
  // Cached before the callback, so code called from it already sees the new rank. It is reused
  // only if the points in the answer equal the stored score.
  _localLeaderboardStats = stats;
  callback(*stats);
}

// A null environment is allowed and counts as unset. Trailing slashes go because the request paths
// begin with one: "a//" becomes "a", while a lone "/" stays.
std::string GlobalPlayerStatsController::ServerUrlFrom(std::string_view commandLine, const char* environment) {
  std::string url(commandLine);
  if (url.empty() && environment) url = environment;
  if (url.empty()) url = DEFAULT_SERVER_URL;
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return url;
}
