// Screen 0, the main menu: new game, resume, statistics, settings, rules and exit, over the
// chosen table picture.
#include <vector>

#include "app/OverlayAnchor.h"
#include "app/ScreenNumbers.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTexts.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/ui/Theme.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
constexpr float BUTTON_WIDTH = 380, BUTTON_HEIGHT = 70, ROW = 84;

// Keeps the shown buttons of a column evenly spaced and centred, so a hidden resume button
// leaves no gap.
class ButtonColumn : public Component {
 protected:
  void Start() override { Arrange(); }
  void Update() override { Arrange(); }

 private:
  void Arrange() {
    std::vector<GameObject*> shown;
    for (GameObject* child : Object().Children())
      if (child->ActiveSelf()) shown.push_back(child);
    float y = (static_cast<float>(shown.size()) - 1) * ROW / 2;
    for (GameObject* child : shown) {
      child->SetLocalPosition({0, y, 0});
      y -= ROW;
    }
  }
};
}  // namespace

void SetUpMainMenu(World& w) {
  ui::PlainCamera(w);
  ui::TableBackground(w);

  GameObject& root = ui::OverlayRoot(w, "menuUi");
  root.AddComponent<OverlayAnchor>();
  auto& menu = root.AddComponent<MainMenuController>();
  MainMenuController* m = &menu;

  ui::Image(w, "titleRibbon", &root, {0, 270, 0}, 620, 124, "Sprites/Ribbons/@1x/ribbon_title");
  auto& title = ui::Label(w, "title", &root, {0, 282, -1}, 500, 70, ScreenText("title"), 42, theme::TEXT);
  title.bold = true;
  title.wrap = false;
  title.shrinkToFit = true;

  GameObject& column = w.CreateObject("buttons", &root);
  column.SetLocalPosition({0, -30, 0});
  column.AddComponent<ButtonColumn>();
  auto row = [] { return Vec3{0, 0, 0}; };
  ui::Button(w, "newGameButton", &column, row(), BUTTON_WIDTH, BUTTON_HEIGHT, ScreenText("new_game"), [m] { m->StartNewGame(); },
             "green");
  auto& resume = ui::Button(w, "resumeGameButton", &column, row(), BUTTON_WIDTH, BUTTON_HEIGHT, ScreenText("resume_game"),
                            [m] { m->ResumeGame(); });
  menu.buttonResumeGame = &resume.Object();
  ui::Button(w, "statisticsButton", &column, row(), BUTTON_WIDTH, BUTTON_HEIGHT, ScreenText("game_statistics"),
             [m] { m->ShowStatisticsScreen(); });
  ui::Button(w, "settingsButton", &column, row(), BUTTON_WIDTH, BUTTON_HEIGHT, ScreenText("settings"),
             [&w] { w.GetScreens().Open(screens::SETTINGS); });
  ui::Button(w, "rulesButton", &column, row(), BUTTON_WIDTH, BUTTON_HEIGHT, ScreenText("rules"),
             [&w] { w.GetScreens().Open(screens::RULES); });

  GameObject& corner = ui::OverlayRoot(w, "menuCorner");
  corner.AddComponent<OverlayAnchor>().anchor = {1.0f, 0.0f};
  ui::Button(w, "exitButton", &corner, {-130, 56, 0}, 200, 60, ScreenText("exit"), [m] { m->Exit(); }, "red");

  // The promotion of the maker's other game and the rating invitation go here.
  GameObject& suggestions = ui::OverlayRoot(w, "suggestionButtons");
  suggestions.AddComponent<OverlayAnchor>().anchor = {0.0f, 0.0f};
  menu.suggestionButtons = &suggestions;

  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([m] { m->Exit(); });
}
