#include "play/GameConfigController.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "i18n/TextTable.h"
#include "play/GameController.h"
#include "play/MainMenuController.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/TextField.h"

namespace {
constexpr int GAME_SCREEN = 1;

int RoundedUp(const runtime::Slider* slider) { return static_cast<int>(std::ceil(slider->Value())); }

// The shortest text of a number: 4 shows as "4", 2.5 as "2.5".
std::string Shortest(float value) {
  std::ostringstream out;
  out.precision(7);
  out << value;
  return out.str();
}

template <typename T>
T Clamped(const char* key, T stored, T low, T high) {
  const T used = std::clamp(stored, low, high);
  if (used != stored) {
    std::ostringstream line;
    line << "The stored " << key << " " << stored << " is outside " << low << " to " << high << ": using " << used;
    runtime::Log::Warning(line.str());
  }
  return used;
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }
}  // namespace

int GameConfigController::GetConfiguredNumberOfPlayers() {
  return Clamped(NUMBER_OF_PLAYERS_KEY, runtime::Preferences().GetInt(NUMBER_OF_PLAYERS_KEY, 4), MIN_PLAYERS, MAX_PLAYERS);
}
float GameConfigController::GetConfiguredDifficulty() {
  return Clamped(DIFFICULTY_KEY, runtime::Preferences().GetFloat(DIFFICULTY_KEY, 0.5f), MIN_DIFFICULTY, MAX_DIFFICULTY);
}
int GameConfigController::GetConfiguredStockPileSize() {
  return Clamped(STOCK_PILE_SIZE_KEY, runtime::Preferences().GetInt(STOCK_PILE_SIZE_KEY, 15), MIN_STOCK_PILE_SIZE,
                 MAX_STOCK_PILE_SIZE);
}
std::string GameConfigController::GetConfiguredPlayerName() {
  // A blank stored name (written by hand or by an older version) counts as none.
  std::string stored = runtime::Preferences().GetString(PLAYER_NAME_KEY, "");
  return Blank(stored) ? I18n::GetI18nString("default_player_name") : stored;
}

void GameConfigController::SetConfiguredNumberOfPlayers() {
  if (numberOfPlayers) runtime::Preferences().SetInt(NUMBER_OF_PLAYERS_KEY, RoundedUp(numberOfPlayers));
}
void GameConfigController::SetConfiguredStockPileSize() {
  if (stockPileSize) runtime::Preferences().SetInt(STOCK_PILE_SIZE_KEY, RoundedUp(stockPileSize));
}
void GameConfigController::SetConfiguredDifficulty() {
  if (difficulty) runtime::Preferences().SetFloat(DIFFICULTY_KEY, difficulty->Value());
}
void GameConfigController::SetConfiguredPlayerName() {
  if (!playerName) return;
  const std::string& name = playerName->Text();
  if (Blank(name)) {
    runtime::Preferences().DeleteKey(PLAYER_NAME_KEY);
  } else {
    runtime::Preferences().SetString(PLAYER_NAME_KEY, name);
  }
}

void GameConfigController::UpdatePileSizeLabel() {
  if (pileSizeLabel && stockPileSize) pileSizeLabel->SetText(std::to_string(RoundedUp(stockPileSize)));
}
void GameConfigController::UpdateNumberOfPlayersLabel() {
  if (numberOfPlayersLabel && numberOfPlayers) numberOfPlayersLabel->SetText(Shortest(numberOfPlayers->Value()));
}

void GameConfigController::Awake() {
  if (numberOfPlayers) numberOfPlayers->SetValueWithoutNotify(static_cast<float>(GetConfiguredNumberOfPlayers()));
  if (difficulty) difficulty->SetValueWithoutNotify(GetConfiguredDifficulty());
  if (stockPileSize) stockPileSize->SetValueWithoutNotify(static_cast<float>(GetConfiguredStockPileSize()));
  if (playerName) playerName->SetText(GetConfiguredPlayerName());
  UpdatePileSizeLabel();
  UpdateNumberOfPlayersLabel();
  // Made ready while the player chooses, shown only once play is pressed.
  _gameScreen = GetWorld().GetScreens().LoadInBackground(GAME_SCREEN);
}

void GameConfigController::Update() {
  if (GetWorld().GetInput().GetKeyDown(runtime::BACK_KEY) && !(playerName && playerName->Focused())) ShowMainMenu();
}

void GameConfigController::StartGame() {
  SetConfiguredNumberOfPlayers();
  SetConfiguredStockPileSize();
  SetConfiguredDifficulty();
  SetConfiguredPlayerName();
  OpenNewGame(_gameScreen);
}

void GameConfigController::OpenNewGame(const std::shared_ptr<runtime::ScreenLoad>& loading) {
  runtime::Preferences().Flush();
  GameController::DeleteState();
  if (loading) {
    loading->Release();
  } else {
    runtime::World::Current().GetScreens().Open(GAME_SCREEN);
  }
}

void GameConfigController::ShowMainMenu() { MainMenuController::LoadMainMenuScene(); }
