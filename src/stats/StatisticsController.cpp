/*
 * Fills the statistics labels from the record kept in preferences and from the leaderboard
 * server's answers. Start shows a settled record and asks for its rank. Otherwise it shows what
 * counters there are and asks the server for the record first, so the rank is requested only once
 * a record comes back. Server callbacks check the shared _alive flag before they touch the
 * controller. The static functions read the older counters and turn them into a record, which
 * LocalPlayerStats hands on as the fallback source.
 */
#include "stats/StatisticsController.h"

#include <limits>
#include <random>
#include <string>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/draw/Drawables.h"
#include "stats/GlobalPlayerStatsController.h"

int32_t StatisticsController::ClientId(runtime::PreferenceStore& prefs) {
  // 0 is also the default for a missing key, so a stored 0 counts as no number and leads to a new
  // draw.
  if (const int32_t stored = prefs.GetInt(CLIENT_ID_KEY, 0); stored != 0) return stored;
  std::random_device device;
  std::uniform_int_distribution<int32_t> range(0, std::numeric_limits<int32_t>::max() - 1);
  const int32_t drawn = range(device);
  prefs.SetInt(CLIENT_ID_KEY, drawn);
  return drawn;
}

int32_t StatisticsController::GamesTotal(const runtime::PreferenceStore& prefs) { return prefs.GetInt(GAMES_TOTAL_KEY, 0); }
int32_t StatisticsController::GamesWon(const runtime::PreferenceStore& prefs) { return prefs.GetInt(GAMES_WON_KEY, 0); }
int32_t StatisticsController::TotalScore(const runtime::PreferenceStore& prefs) { return prefs.GetInt(TOTAL_SCORE_KEY, 0); }

int32_t StatisticsController::GamesLost(const runtime::PreferenceStore& prefs) {
  // Unsigned subtraction wraps where a signed one could overflow. More wins than games gives a
  // negative count: 3 games and 5 wins return -2.
  return static_cast<int32_t>(static_cast<uint32_t>(GamesTotal(prefs)) - static_cast<uint32_t>(GamesWon(prefs)));
}

std::optional<PlayerStats> StatisticsController::PlayerStateFromOldData(runtime::PreferenceStore& prefs) {
  const int32_t score = TotalScore(prefs);
  // Checked before ClientId is called, so a player without an older score gets no number drawn and
  // stored here. Games played with a total score of 0 make no record either.
  if (score == 0) return std::nullopt;
  PlayerStats ps;
  ps.clientId = std::to_string(ClientId(prefs));
  ps.scorePoints = score;
  ps.gamesStarted = GamesTotal(prefs);
  ps.gamesWon = GamesWon(prefs);
  ps.gamesLost = GamesLost(prefs);
  return ps;
}

std::optional<PlayerStats> StatisticsController::LocalPlayerStats(runtime::PreferenceStore& prefs) {
  // Passed as a function, so the older counters are read, and a client number perhaps drawn, only
  // if it is called.
  return GlobalPlayerStatsController::GetPlayerStats(prefs, [&prefs] { return PlayerStateFromOldData(prefs); });
}

namespace {
void Show(runtime::TextLabel* label, int64_t value) {
  if (label) label->SetText(std::to_string(value));
}
}  // namespace

void StatisticsController::Start() {
  const std::optional<PlayerStats> rec = LocalPlayerStats(_preferences);
  // Having a record is not enough: while a restore is pending, the server is still asked and the
  // local counters only fill the wait.
  if (rec && !GlobalPlayerStatsController::RestorePending(_preferences)) {
    ShowPlayerStats(*rec);
    return;
  }
  // The games of this installation while the server is asked for the player's record.
  if (rec) ShowCounters(*rec);
  runtime::Log::Info("Try to restore player stats from server");
  // The callbacks capture the flag weakly because this may be dangling when they run. The lock
  // fails once the controller is destroyed, and the flag is false from OnDestroy until then, so
  // both are tested before any member is used.
  std::weak_ptr<bool> alive = _alive;
  GlobalPlayerStatsController::RestorePlayerStats(
      _preferences,
      [this, alive](const PlayerStats& record) {
        if (const auto token = alive.lock(); token && *token) ShowPlayerStats(record);
      },
      [this, alive](GlobalPlayerStatsController::ServerFailure why) {
        if (const auto token = alive.lock(); token && *token) ShowServerFailure(why);
      });
}

void StatisticsController::OnDestroy() { *_alive = false; }

bool StatisticsController::IsRanked(const LeaderboardStats& rank) {
  // Place 5 of 100 is a rank; place 0 or 101 of 100 is not, nor is any place of 0.
  return rank.overallPlaces > 0 && rank.place >= 1 && rank.place <= rank.overallPlaces;
}

void StatisticsController::ShowRankStatus(const std::string& text) {
  if (!rankStatus) return;
  rankStatus->SetText(text);
  // An empty text hides the label's object, which is how a good rank removes an earlier message.
  rankStatus->Object().SetActive(!text.empty());
}

void StatisticsController::ShowServerFailure(GlobalPlayerStatsController::ServerFailure why) {
  // Any failure other than Unreachable shows unavailableText. The rank numbers keep what they
  // showed before.
  ShowRankStatus(why == GlobalPlayerStatsController::ServerFailure::Unreachable ? offlineText : unavailableText);
}

void StatisticsController::ShowCounters(const PlayerStats& playerStats) {
  Show(labelTotalGames, playerStats.gamesStarted);
  Show(labelGamesLost, playerStats.gamesLost);
  Show(labelGamesWon, playerStats.gamesWon);
  Show(labelTotalScore, playerStats.scorePoints);
}

void StatisticsController::ShowPlayerStats(const PlayerStats& playerStats) {
  // The counters appear at once and do not depend on the rank answer, which fills only the other
  // labels.
  ShowCounters(playerStats);
  std::weak_ptr<bool> alive = _alive;
  GlobalPlayerStatsController::RequestGlobalRank(
      _preferences,
      [this, alive](const LeaderboardStats& rank) {
        const auto token = alive.lock();
        if (!token || !*token) return;
        // An answer without a rank is not a failure: dashes replace any older numbers, and the
        // status gives its own reason.
        if (!IsRanked(rank)) {
          for (runtime::TextLabel* label : {worldRankPlace, pointsUntilLevelUp, totalPlayers})
            if (label) label->SetText("-");
          ShowRankStatus(noRankText);
          return;
        }
        ShowRankStatus("");
        Show(worldRankPlace, rank.place);
        Show(pointsUntilLevelUp, rank.pointsUntilNextRank);
        Show(totalPlayers, rank.overallPlaces);
      },
      [this, alive](GlobalPlayerStatsController::ServerFailure why) {
        if (const auto token = alive.lock(); token && *token) ShowServerFailure(why);
      });
}
