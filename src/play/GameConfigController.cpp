/*
 * Fills the new-game form from the preference store, writes the choices back and opens the game
 * screen. The static getters bring stored numbers into range, and both the form and the game
 * driver read through them, so the two agree on what a new game will use. StartGame copies the
 * widgets into the store and then calls OpenNewGame, which needs no form. A widget that is not set
 * is skipped, leaving its stored value as it was.
 */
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

// Used for storing and for the pile size label alike, so the label shows the number that will be
// stored. A whole value stays as it is.
int RoundedUp(const runtime::Slider* slider) { return static_cast<int>(std::ceil(slider->Value())); }

// The shortest text of a number: 4 shows as "4", 2.5 as "2.5".
std::string Shortest(float value) {
  std::ostringstream out;
  out.precision(7);
  out << value;
  return out.str();
}

// The corrected value is not written back, so an outlying one is logged again on each read until a
// new choice replaces it. With 9 players stored and a range of 2 to 4, the caller gets 4.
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

// Empty text counts as blank too, since the search then finds nothing.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }
}  // namespace

int GameConfigController::GetConfiguredNumberOfPlayers(const runtime::PreferenceStore& prefs) {
  return Clamped(NUMBER_OF_PLAYERS_KEY, prefs.GetInt(NUMBER_OF_PLAYERS_KEY, 4), MIN_PLAYERS, MAX_PLAYERS);
}
float GameConfigController::GetConfiguredDifficulty(const runtime::PreferenceStore& prefs) {
  return Clamped(DIFFICULTY_KEY, prefs.GetFloat(DIFFICULTY_KEY, 0.5f), MIN_DIFFICULTY, MAX_DIFFICULTY);
}
int GameConfigController::GetConfiguredStockPileSize(const runtime::PreferenceStore& prefs) {
  return Clamped(STOCK_PILE_SIZE_KEY, prefs.GetInt(STOCK_PILE_SIZE_KEY, 15), MIN_STOCK_PILE_SIZE,
                 MAX_STOCK_PILE_SIZE);
}
std::string GameConfigController::GetConfiguredPlayerName(const runtime::PreferenceStore& prefs) {
  // A blank stored name (written by hand or by an older version) counts as none.
  std::string stored = prefs.GetString(PLAYER_NAME_KEY, "");
  return Blank(stored) ? I18n::GetI18nString("default_player_name") : stored;
}

void GameConfigController::SetConfiguredNumberOfPlayers() {
  if (numberOfPlayers) _preferences.SetInt(NUMBER_OF_PLAYERS_KEY, RoundedUp(numberOfPlayers));
}
void GameConfigController::SetConfiguredStockPileSize() {
  if (stockPileSize) _preferences.SetInt(STOCK_PILE_SIZE_KEY, RoundedUp(stockPileSize));
}
void GameConfigController::SetConfiguredDifficulty() {
  if (difficulty) _preferences.SetFloat(DIFFICULTY_KEY, difficulty->Value());
}
void GameConfigController::SetConfiguredPlayerName() {
  if (!playerName) return;
  const std::string& name = playerName->Text();
  if (Blank(name)) {
    _preferences.DeleteKey(PLAYER_NAME_KEY);
  } else {
    _preferences.SetString(PLAYER_NAME_KEY, name);
  }
}

void GameConfigController::UpdatePileSizeLabel() {
  if (pileSizeLabel && stockPileSize) pileSizeLabel->SetText(std::to_string(RoundedUp(stockPileSize)));
}
void GameConfigController::UpdateNumberOfPlayersLabel() {
  if (numberOfPlayersLabel && numberOfPlayers) numberOfPlayersLabel->SetText(Shortest(numberOfPlayers->Value()));
}

void GameConfigController::Awake() {
  // The sliders are set without notifying, so the labels are refreshed by hand below, once the
  // sliders hold their values.
  if (numberOfPlayers) numberOfPlayers->SetValueWithoutNotify(static_cast<float>(GetConfiguredNumberOfPlayers(_preferences)));
  if (difficulty) difficulty->SetValueWithoutNotify(GetConfiguredDifficulty(_preferences));
  if (stockPileSize) stockPileSize->SetValueWithoutNotify(static_cast<float>(GetConfiguredStockPileSize(_preferences)));
  if (playerName) playerName->SetText(GetConfiguredPlayerName(_preferences));
  UpdatePileSizeLabel();
  UpdateNumberOfPlayersLabel();
  // Made ready while the player chooses, shown only once play is pressed.
  _gameScreen = GetWorld().GetScreens().LoadInBackground(GAME_SCREEN);
}

void GameConfigController::Update() {
  // While the name is being typed, the back key does not leave the screen.
  if (GetWorld().GetInput().GetKeyDown(runtime::BACK_KEY) && !(playerName && playerName->Focused())) ShowMainMenu();
}

void GameConfigController::StartGame() {
  SetConfiguredNumberOfPlayers();
  SetConfiguredStockPileSize();
  SetConfiguredDifficulty();
  SetConfiguredPlayerName();
  OpenNewGame(_preferences, GetWorld(), _gameScreen);
}

void GameConfigController::OpenNewGame(runtime::PreferenceStore& prefs, runtime::World& world,
                                       const std::shared_ptr<runtime::ScreenLoad>& loading) {
  prefs.Flush();
  // Must happen before the game screen starts: GameController::Start resumes a saved table when it
  // finds one and reads the stored choices only when there is none.
  GameController::DeleteState(prefs);
  if (loading) {
    loading->Release();
  } else {
    // Taken by "play again", which passes no screen loaded ahead.
    world.GetScreens().Open(GAME_SCREEN);
  }
}

void GameConfigController::ShowMainMenu() { MainMenuController::LoadMainMenuScene(GetWorld()); }
