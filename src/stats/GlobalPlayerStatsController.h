#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Routine.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

namespace runtime {
class PreferenceStore;
}

// Owner of the player's statistics record and client of the leaderboard server. The operations are
// static and work on the preference store they are given; the first instance to wake becomes the
// shared one, survives screen changes and runs the server requests as its routines. Instances made
// later do nothing and end with their screen.
class GlobalPlayerStatsController : public runtime::Component {
 public:
  static constexpr std::string_view PLAYER_STATS_KEY = "GlobalPlayerStatsController.player_stats";
  // An unreadable stored text is moved here (then to ".2", ".3", ...) before a record replaces it.
  static constexpr std::string_view UNREADABLE_PLAYER_STATS_KEY = "GlobalPlayerStatsController.player_stats.unreadable";
  // 1 once a stored record has been read: the one-time score cap has run.
  static constexpr std::string_view CLIENT_VERSION_KEY = "clientVersion";
  // 1 while this installation's record was made here and the server has not yet answered whether
  // it holds one for the device; until then nothing is uploaded, so the server's record is never
  // replaced by the games of a fresh installation.
  static constexpr std::string_view RESTORE_PENDING_KEY = "GlobalPlayerStatsController.restore_pending";
  static constexpr int32_t CLIENT_VERSION = 1;
  static constexpr int32_t STATS_TIME_RANGE_HOURS = 48;
  // The one-time cap allows this many points per finished game.
  static constexpr int32_t MAX_SCORE_PER_GAME = 1543;
  // A record is uploaded only with more points than this.
  static constexpr int64_t MIN_UPLOAD_SCORE = 100;
  static constexpr std::string_view DEFAULT_SERVER_URL = "http://127.0.0.1:8765";
  static constexpr const char* SERVER_URL_VARIABLE = "CARDGAME_LEADERBOARD_URL";

  using Generator = std::function<std::optional<PlayerStats>()>;
  // Why a server request brought nothing to use: no answer at all, or an answer that was an error
  // status, empty where a record was needed, or unreadable.
  enum class ServerFailure { Unreachable, BadAnswer };
  using FailureCallback = std::function<void(ServerFailure)>;

  // Scheme, host and port of the leaderboard server, without a trailing slash.
  std::string serverUrl{DEFAULT_SERVER_URL};

  // The shared instance, or none before the first one has woken.
  static GlobalPlayerStatsController* Instance();

  // The stored record, repaired; none when there is none or its text is unreadable (logged; the
  // text stays in place until a record is stored, and then under UNREADABLE_PLAYER_STATS_KEY).
  static std::optional<PlayerStats> LocalPlayerStats(runtime::PreferenceStore& prefs);
  static void LocalPlayerStats(runtime::PreferenceStore& prefs, const PlayerStats& stats);
  static void FixBustedPlayerStats(runtime::PreferenceStore& prefs, std::optional<PlayerStats>& ps);
  // The stored record, else the generator's, stored. Without a generator a new empty record is
  // made, and a restore from the server is owed from then on (RestorePending).
  static std::optional<PlayerStats> GetPlayerStats(runtime::PreferenceStore& prefs, const Generator& generator = {});
  static PlayerStats DefaultPlayerStatsGenerator();
  // Stores the record, and uploads it when it has more than MIN_UPLOAD_SCORE points and its score
  // differs from the stored one it replaces. While a restore is owed nothing is uploaded; the
  // restore is asked for again instead.
  static void SaveStats(runtime::PreferenceStore& prefs, PlayerStats stats);

  static bool RestorePending(const runtime::PreferenceStore& prefs);
  // Asks the server for this device's record and settles the restore: the server's record with the
  // games stored here added to it, or (the server has none) the stored record, or a fresh one tied
  // to the device identifier; stored, uploaded when the server lacks its points, and given to
  // onRestored. onFailure hears of an answer that did not come or could not be used: the restore
  // stays owed and nothing changes. Without a device identifier nothing can be restored: the
  // restore is settled with the stored record. One request at a time; later callers join it.
  static void RestorePlayerStats(runtime::PreferenceStore& prefs, std::function<void(const PlayerStats&)> onRestored,
                                 FailureCallback onFailure = {});

  // The last world-rank answer of this run.
  static std::optional<LeaderboardStats> LocalLeaderboardStats();
  static void LocalLeaderboardStats(std::optional<LeaderboardStats> stats);

  // Calls back with the device identifier and answers true; false, without calling, when the
  // platform of the shared instance's world has none ("n/a"), or there is no shared instance.
  static bool RunWithDeviceIdentifier(const std::function<void(const std::string&)>& callback);
  // Calls back once with the server's record for this device, or a fresh one tied to the device
  // identifier when the server has none (404, or an empty body); with none at once when there is no
  // identifier. When no usable answer came (no connection, another error status, an unreadable
  // body) onFailure is called instead.
  static void RequestPlayerStatsFromServer(std::function<void(std::optional<PlayerStats>)> callback,
                                           FailureCallback onFailure = {});
  // Calls back with the world rank for the stored score, perhaps at once from LocalLeaderboardStats;
  // never when there is no record or no usable answer. onFailure, when given, hears of an answer
  // that did not come or could not be used.
  static void RequestGlobalRank(runtime::PreferenceStore& prefs, std::function<void(const LeaderboardStats&)> callback,
                                FailureCallback onFailure = {});
  void PostPlayerStatsToServer(PlayerStats stats);

  // The deployment's address: commandLine when not empty, else the environment's value when not
  // empty, else DEFAULT_SERVER_URL; trailing slashes dropped.
  static std::string ServerUrlFrom(std::string_view commandLine, const char* environment);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static GlobalPlayerStatsController* SharedFor(std::string_view operation);
  runtime::Routine PostPlayerStatsToServerCoroutine(std::string json);
  // answered gets the server's record, or none when it has none for the device.
  runtime::Routine RequestPlayerStatsFromServerCoroutine(std::string identifier,
                                                         std::function<void(std::optional<PlayerStats>)> answered,
                                                         FailureCallback onFailure);
  runtime::Routine RequestGlobalRankCoroutine(int64_t points, std::function<void(const LeaderboardStats&)> callback,
                                              FailureCallback onFailure);
  // Ends the restore with the server's record (none: it has none) and gives what was stored.
  static std::optional<PlayerStats> SettleRestore(runtime::PreferenceStore& prefs, const std::optional<PlayerStats>& server,
                                                   const std::string& identifier);
  static void Upload(runtime::PreferenceStore& prefs, PlayerStats stats);

  struct RestoreWaiter {
    std::function<void(const PlayerStats&)> onRestored;
    FailureCallback onFailure;
  };
  // Callers of the restore under way; empty when none is.
  std::vector<RestoreWaiter> _restoreWaiters;

  static inline GlobalPlayerStatsController* _instance = nullptr;
  static inline std::optional<LeaderboardStats> _localLeaderboardStats;
};
