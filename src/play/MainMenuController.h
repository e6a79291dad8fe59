#pragma once

#include "runtime/Component.h"

namespace runtime {
class GameObject;
class PreferenceStore;
class World;
}

// The main menu, the first screen: new game, resume (only while the saved game loads), statistics,
// settings, rules and exit. It also fixes how the screens reach one another.
class MainMenuController : public runtime::Component {
 public:
  // The store that holds the saved game the menu offers to resume.
  explicit MainMenuController(runtime::PreferenceStore& preferences) : preferences_(preferences) {}

  static constexpr int MAIN_MENU_SCREEN = 0;
  static constexpr int GAME_SCREEN = 1;
  static constexpr int CONFIGURATION_SCREEN = 2;
  static constexpr int STATISTICS_SCREEN = 3;

  runtime::GameObject* buttonResumeGame = nullptr;
  runtime::GameObject* suggestionButtons = nullptr;

  void StartNewGame();
  void ResumeGame();
  void LoadGameScene();
  void ShowStatisticsScreen();
  void Exit();

  static void LoadMainMenuScene(runtime::World& world);
  static void LoadGameConfigScene(runtime::World& world);

 protected:
  void Awake() override;

 private:
  runtime::PreferenceStore& preferences_;
};
