#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Component.h"
#include "runtime/Routine.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

// Owner of the player's statistics record and client of the leaderboard server. The operations are
// static; the first instance to wake becomes the shared one, survives screen changes and runs the
// server requests as its routines. Instances made later do nothing and end with their screen.
class GlobalPlayerStatsController : public runtime::Component {
 public:
  static constexpr std::string_view PLAYER_STATS_KEY = "GlobalPlayerStatsController.player_stats";
  // 1 once a stored record has been read: the one-time score cap has run.
  static constexpr std::string_view CLIENT_VERSION_KEY = "clientVersion";
  static constexpr int32_t CLIENT_VERSION = 1;
  static constexpr int32_t STATS_TIME_RANGE_HOURS = 48;
  // The one-time cap allows this many points per finished game.
  static constexpr int32_t MAX_SCORE_PER_GAME = 1543;
  // A record is uploaded only with more points than this.
  static constexpr int64_t MIN_UPLOAD_SCORE = 100;
  static constexpr std::string_view DEFAULT_SERVER_URL = "http://127.0.0.1:8765";
  static constexpr const char* SERVER_URL_VARIABLE = "CARDGAME_LEADERBOARD_URL";

  using Generator = std::function<std::optional<PlayerStats>()>;

  // Scheme, host and port of the leaderboard server, without a trailing slash.
  std::string serverUrl = ConfiguredServerUrl();

  // The shared instance, or none before the first one has woken.
  static GlobalPlayerStatsController* Instance();

  // The stored record, repaired; none when there is none or its text is unreadable (logged, and the
  // text is left in place until a record is stored over it).
  static std::optional<PlayerStats> LocalPlayerStats();
  static void LocalPlayerStats(const PlayerStats& stats);
  static void FixBustedPlayerStats(std::optional<PlayerStats>& ps);
  // The stored record, else the generator's (DefaultPlayerStatsGenerator without one), stored.
  static std::optional<PlayerStats> GetPlayerStats(const Generator& generator = {});
  static PlayerStats DefaultPlayerStatsGenerator();
  // Stores the record, and uploads it when it has more than MIN_UPLOAD_SCORE points and its score
  // differs from the stored one it replaces.
  static void SaveStats(PlayerStats stats);

  // The last world-rank answer of this run.
  static std::optional<LeaderboardStats> LocalLeaderboardStats();
  static void LocalLeaderboardStats(std::optional<LeaderboardStats> stats);

  // Calls back with the device identifier and answers true; false, without calling, when the
  // platform has none ("n/a").
  static bool RunWithDeviceIdentifier(const std::function<void(const std::string&)>& callback);
  // Calls back once with the server's record for this device, or a fresh one tied to the device
  // identifier; with none at once when there is no identifier. No call when the answer is unreadable.
  static void RequestPlayerStatsFromServer(std::function<void(std::optional<PlayerStats>)> callback);
  // Calls back with the world rank for the stored score, perhaps at once from LocalLeaderboardStats;
  // never when there is no record or no usable answer. onFailure, when given, hears of an answer
  // that did not come or could not be used.
  static void RequestGlobalRank(std::function<void(const LeaderboardStats&)> callback,
                                std::function<void()> onFailure = {});
  void PostPlayerStatsToServer(PlayerStats stats);

  // The address new instances start with: commandLine when not empty, else the environment's
  // value when not empty, else DEFAULT_SERVER_URL; trailing slashes dropped.
  static std::string ServerUrlFrom(std::string_view commandLine, const char* environment);
  // ServerUrlFrom the address given with SetConfiguredServerUrl and $CARDGAME_LEADERBOARD_URL.
  static std::string ConfiguredServerUrl();
  static void SetConfiguredServerUrl(std::string url);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static GlobalPlayerStatsController* SharedFor(std::string_view operation);
  runtime::Routine PostPlayerStatsToServerCoroutine(std::string json);
  runtime::Routine RequestPlayerStatsFromServerCoroutine(std::string identifier,
                                                         std::function<void(std::optional<PlayerStats>)> callback);
  runtime::Routine RequestGlobalRankCoroutine(int64_t points, std::function<void(const LeaderboardStats&)> callback,
                                              std::function<void()> onFailure);

  static inline GlobalPlayerStatsController* _instance = nullptr;
  static inline std::optional<LeaderboardStats> _localLeaderboardStats;
  static inline std::string _configuredServerUrl;
};
