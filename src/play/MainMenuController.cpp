/*
 * Switches between screens by the numbers MainMenuController fixes, and decides in Awake whether
 * resuming is offered. The two static loaders take the world as an argument, so they can be called
 * without a menu instance.
 */
#include "play/MainMenuController.h"

#include "play/GameController.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

void MainMenuController::Awake() {
  // The whole saved game is decoded for this: one that cannot be played offers no resume.
  if (buttonResumeGame) buttonResumeGame->SetActive(GameController::LoadState(preferences_).has_value());
  if (suggestionButtons) suggestionButtons->SetActive(true);
}

// A new game goes through the configuration screen first; only resuming opens the game screen
// directly.
void MainMenuController::StartNewGame() { LoadGameConfigScene(GetWorld()); }
void MainMenuController::ResumeGame() { LoadGameScene(); }
void MainMenuController::LoadGameScene() { GetWorld().GetScreens().Open(GAME_SCREEN); }
void MainMenuController::ShowStatisticsScreen() { GetWorld().GetScreens().Open(STATISTICS_SCREEN); }
void MainMenuController::Exit() { GetWorld().Quit(); }

void MainMenuController::LoadMainMenuScene(runtime::World& world) { world.GetScreens().Open(MAIN_MENU_SCREEN); }
void MainMenuController::LoadGameConfigScene(runtime::World& world) { world.GetScreens().Open(CONFIGURATION_SCREEN); }
