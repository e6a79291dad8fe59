// Screen 3, statistics: the games and points of this installation and the world rank.
#include <string>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/ui/Theme.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/StatisticsController.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
// Narrow enough that, upright, the root can grow until the button suits a finger.
constexpr float PANEL_WIDTH = 600, PANEL_HEIGHT = 640, ROW = 52, BUTTON_HEIGHT = 76;

// A caption on the left and its value on the right; the value shows "-" until it is known.
TextLabel& Row(World& w, GameObject* panel, const std::string& name, float y, const std::string& caption) {
  TextLabel& c = ui::Label(w, name + "Caption", panel, {-70, y, -1}, 400, 44, caption, 26);
  c.align = HAlign::Left;
  c.wrap = false;
  c.shrinkToFit = true;
  TextLabel& v = ui::Label(w, name, panel, {200, y, -1}, 140, 44, "-", 28, theme::ACCENT);
  v.align = HAlign::Right;
  v.bold = true;
  v.wrap = false;
  v.shrinkToFit = true;
  return v;
}
}  // namespace

void SetUpStatistics(World& w, const Services& services) {
  ui::PlainCamera(w);
  ui::TableBackground(w, services.preferences);
  // The statistics owner: the first one made lives on and runs the leaderboard requests.
  AddStatisticsOwner(w, services);

  GameObject& root = AnchoredRoot(w, "statisticsUi",
                                  {.fitSize = {PANEL_WIDTH + 60, PANEL_HEIGHT + 60},
                                   .uprightFitSize = {PANEL_WIDTH + 40, PANEL_HEIGHT + 60},
                                   .fingerUnits = BUTTON_HEIGHT});
  GameObject& panel = ui::Panel(w, "statisticsPanel", &root, {0, 0, 0}, PANEL_WIDTH, PANEL_HEIGHT, theme::PANEL, 26);
  auto& title = ui::Label(w, "title", &panel, {0, 272, -1}, PANEL_WIDTH - 60, 60, I18n::GetI18nString("game_statistics"), 36);
  title.bold = true;
  title.wrap = false;
  title.shrinkToFit = true;

  auto& stats = panel.AddComponent<StatisticsController>(services.preferences);
  float y = 196;
  auto next = [&] {
    const float at = y;
    y -= ROW;
    return at;
  };
  stats.labelTotalGames = &Row(w, &panel, "labelTotalGames", next(), I18n::GetI18nString("games_total"));
  stats.labelGamesWon = &Row(w, &panel, "labelGamesWon", next(), I18n::GetI18nString("games_won"));
  stats.labelGamesLost = &Row(w, &panel, "labelGamesLost", next(), I18n::GetI18nString("games_lost"));
  stats.labelTotalScore = &Row(w, &panel, "labelTotalScore", next(), I18n::GetI18nString("total_score"));
  y -= 14;
  stats.worldRankPlace = &Row(w, &panel, "worldRankPlace", next(), I18n::GetI18nString("world_rank"));
  stats.pointsUntilLevelUp = &Row(w, &panel, "pointsUntilLevelUp", next(), I18n::GetI18nString("points_until_level_up"));
  stats.totalPlayers = &Row(w, &panel, "totalPlayers", next(), I18n::GetI18nString("total_players"));
  // Why the rank shows no numbers, when it shows none.
  // Two lines at the body text's size, above the button.
  auto& status = ui::Label(w, "rankStatus", &panel, {0, y - 14, -1}, PANEL_WIDTH - 50, 80, "", 26, theme::TEXT);
  status.Object().SetActive(false);
  stats.rankStatus = &status;
  stats.offlineText = I18n::GetI18nString("offline");
  stats.unavailableText = I18n::GetI18nString("leaderboard_unavailable");
  stats.noRankText = I18n::GetI18nString("no_rank");

  ui::Button(w, "menuButton", &panel, {0, -272, -1}, 280, BUTTON_HEIGHT, I18n::GetI18nString("menu"), [&w] { MainMenuController::LoadMainMenuScene(w); });
  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([&w] { MainMenuController::LoadMainMenuScene(w); });
}
