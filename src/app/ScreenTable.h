#pragma once

#include <span>

#include "play/MainMenuController.h"

// Every screen of the game, one row each: its constant in namespace screens, its number, the
// set-up function SetUp<name>(World&, const Services&) (in <name>Screen.cpp), the text key of its caption, its place in the
// menu's column (NOT_IN_MENU: none) and the name of its menu button. A new screen is its file and
// its row here.
#define CARDGAME_SCREENS(ROW)                                                                              \
  ROW(MAIN_MENU, MainMenuController::MAIN_MENU_SCREEN, MainMenu, "menu", NOT_IN_MENU, "")                   \
  ROW(GAME, MainMenuController::GAME_SCREEN, Game, "resume_game", 1, "resumeGameButton")                    \
  ROW(CONFIGURATION, MainMenuController::CONFIGURATION_SCREEN, Configuration, "new_game", 0, "newGameButton") \
  ROW(STATISTICS, MainMenuController::STATISTICS_SCREEN, Statistics, "game_statistics", 2, "statisticsButton") \
  ROW(SETTINGS, 4, Settings, "settings", 3, "settingsButton")                                              \
  ROW(RULES, 5, Rules, "rules", 4, "rulesButton")                                                          \
  ROW(GALLERY, 90, Gallery, "title", NOT_IN_MENU, "") /* every widget of the interface, to look at */

inline constexpr int NOT_IN_MENU = -1;

namespace screens {
#define CARDGAME_SCREEN_CONSTANT(constant, number, name, caption, slot, button) inline constexpr int constant = number;
CARDGAME_SCREENS(CARDGAME_SCREEN_CONSTANT)
#undef CARDGAME_SCREEN_CONSTANT
}  // namespace screens

namespace runtime {
class World;
}
struct Services;

struct ScreenRow {
  int number;
  void (*setUp)(runtime::World&, const Services&);
  const char* captionKey;
  int menuSlot;
  const char* menuButton;
};

// The rows in the order of the table.
std::span<const ScreenRow> ScreenRows();
