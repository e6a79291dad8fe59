// Screen 3, statistics: the games and points of this installation and the world rank.
#include <string>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTexts.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/ui/Theme.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/StatisticsController.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
constexpr float PANEL_WIDTH = 720, ROW = 52;

// A caption on the left and its value on the right; the value shows "-" until it is known.
TextLabel& Row(World& w, GameObject* panel, const std::string& name, float y, const std::string& caption) {
  TextLabel& c = ui::Label(w, name + "Caption", panel, {-90, y, -1}, 460, 44, caption, 26);
  c.align = HAlign::Left;
  c.wrap = false;
  c.shrinkToFit = true;
  TextLabel& v = ui::Label(w, name, panel, {230, y, -1}, 180, 44, "-", 28, theme::ACCENT);
  v.align = HAlign::Right;
  v.bold = true;
  v.wrap = false;
  v.shrinkToFit = true;
  return v;
}
}  // namespace

void SetUpStatistics(World& w) {
  ui::PlainCamera(w);
  ui::TableBackground(w);
  // The statistics owner: the first one made lives on and runs the leaderboard requests.
  w.CreateObject("GlobalPlayerStatsController").AddComponent<GlobalPlayerStatsController>();

  GameObject& root = ui::OverlayRoot(w, "statisticsUi");
  root.AddComponent<OverlayAnchor>().fitSize = {820, 700};
  GameObject& panel = ui::Panel(w, "statisticsPanel", &root, {0, 10, 0}, PANEL_WIDTH, 600, theme::PANEL, 26);
  ui::Label(w, "title", &panel, {0, 252, -1}, PANEL_WIDTH - 60, 60, ScreenText("game_statistics"), 36).bold = true;

  auto& stats = panel.AddComponent<StatisticsController>();
  float y = 180;
  auto next = [&] {
    const float at = y;
    y -= ROW;
    return at;
  };
  stats.labelTotalGames = &Row(w, &panel, "labelTotalGames", next(), ScreenText("games_total"));
  stats.labelGamesWon = &Row(w, &panel, "labelGamesWon", next(), ScreenText("games_won"));
  stats.labelGamesLost = &Row(w, &panel, "labelGamesLost", next(), ScreenText("games_lost"));
  stats.labelTotalScore = &Row(w, &panel, "labelTotalScore", next(), ScreenText("total_score"));
  y -= 14;
  stats.worldRankPlace = &Row(w, &panel, "worldRankPlace", next(), ScreenText("world_rank"));
  stats.pointsUntilLevelUp = &Row(w, &panel, "pointsUntilLevelUp", next(), ScreenText("points_until_level_up"));
  stats.totalPlayers = &Row(w, &panel, "totalPlayers", next(), ScreenText("total_players"));

  ui::Button(w, "menuButton", &panel, {0, -240, -1}, 280, 68, ScreenText("menu"), [] { MainMenuController::LoadMainMenuScene(); });
  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([] { MainMenuController::LoadMainMenuScene(); });
}
