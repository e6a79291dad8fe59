#pragma once

#include <memory>
#include <string>

#include "runtime/Component.h"

namespace runtime {
class PreferenceStore;
class Slider;
class TextField;
class TextLabel;
class ScreenLoad;
class World;
}  // namespace runtime

// The new-game configuration screen: players, difficulty, stock pile size and the player's name.
// The choices live in the preference store, where the game driver reads them for a new game.
class GameConfigController : public runtime::Component {
 public:
  explicit GameConfigController(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  static constexpr const char* NUMBER_OF_PLAYERS_KEY = "NumberOfPlayers";
  static constexpr const char* DIFFICULTY_KEY = "Difficulty";
  static constexpr const char* STOCK_PILE_SIZE_KEY = "StockPileSize";
  static constexpr const char* PLAYER_NAME_KEY = "player_name";
  // The sliders' ranges; a stored value outside them (an older version, a hand-edited file) is
  // read as the nearest end, so a new game always has seats, cards and a difficulty it can play.
  static constexpr int MIN_PLAYERS = 2, MAX_PLAYERS = 4;
  static constexpr int MIN_STOCK_PILE_SIZE = 5, MAX_STOCK_PILE_SIZE = 30;
  static constexpr float MIN_DIFFICULTY = 0, MAX_DIFFICULTY = 1;

  runtime::Slider* numberOfPlayers = nullptr;
  runtime::Slider* difficulty = nullptr;
  runtime::Slider* stockPileSize = nullptr;
  runtime::TextLabel* pileSizeLabel = nullptr;
  runtime::TextLabel* numberOfPlayersLabel = nullptr;
  runtime::TextField* playerName = nullptr;

  static int GetConfiguredNumberOfPlayers(const runtime::PreferenceStore& prefs);
  static float GetConfiguredDifficulty(const runtime::PreferenceStore& prefs);
  static int GetConfiguredStockPileSize(const runtime::PreferenceStore& prefs);
  // The stored name, else the default name in the device language.
  static std::string GetConfiguredPlayerName(const runtime::PreferenceStore& prefs);

  // Whole-number choices are stored rounded up, so a slider resting at 14.2 gives 15.
  void SetConfiguredNumberOfPlayers();
  void SetConfiguredStockPileSize();
  void SetConfiguredDifficulty();
  // A blank name removes the stored one (the default applies again); any other is kept as typed.
  void SetConfiguredPlayerName();
  void UpdatePileSizeLabel();
  void UpdateNumberOfPlayersLabel();

  // Stores the choices, drops the saved game and lets the game screen, loading meanwhile, open.
  void StartGame();
  // A new game from the choices as they are stored (also "play again" after a game): flushes the
  // store, drops the saved game and opens the game screen, or releases the one loading.
  static void OpenNewGame(runtime::PreferenceStore& prefs, runtime::World& world,
                          const std::shared_ptr<runtime::ScreenLoad>& loading = nullptr);
  void ShowMainMenu();

 protected:
  void Awake() override;
  void Update() override;

 private:
  runtime::PreferenceStore& _preferences;
  std::shared_ptr<runtime::ScreenLoad> _gameScreen;
};
