#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "runtime/Component.h"
#include "runtime/Routine.h"
#include "runtime/Tween.h"

namespace runtime {
class GameObject;
}
class CardController2;
class PileController;
class PlayerController;
class GameEndDialogController;
class OkDialogControlller;
class GetJokerButtonController;
class AnimatedCounterController;

// The game screen's driver: it owns the live game, starts or resumes it, redraws the table after
// every change, plays the computer players' turns step by step, finds the end of the game, keeps
// the undo history and the saved game. The storage operations are static, so the menu and the
// configuration screen can use them without a game screen.
class GameController : public runtime::Component {
 public:
  static constexpr const char* STATE_KEY = "state_1";
  static GameController* instance;

  float minPauseBetweeinStateChanges = 0.25f;
  std::array<std::string, 4> defaultPlayerNames{"Veska", "Brannik", "Oselle", "Dravo"};
  // Makes a card view at a place (the screen's card template).
  std::function<CardController2&(const CardPtr&, runtime::Vec3)> cardTemplate;
  PileController* gameStockPile = nullptr;
  std::array<PileController*, 4> discardPiles{};
  std::array<PlayerController*, 4> players{};
  GameEndDialogController* gameLostDialog = nullptr;
  GameEndDialogController* gameWonDialog = nullptr;
  OkDialogControlller* jokerRewardDialog = nullptr;
  GetJokerButtonController* jokerRewardButton = nullptr;
  runtime::GameObject* undoButton = nullptr;
  GameState gameState;
  AnimatedCounterController* scoreController = nullptr;
  std::map<int32_t, CardController2*> cardElements;
  std::vector<GameState> history;
  runtime::RoutineHandle currentAiRound;
  // Called once the game is known, with its number of players, so the screen can seat them.
  std::function<void(int players)> arrangeSeats;
  // Opens the main menu (the screen flow decides how).
  std::function<void()> loadMainMenu;

  // The saved game.
  static std::optional<std::string> SerializeState(const GameState& gs);
  static std::optional<GameState> Deserialize(const std::string& data);
  static std::optional<GameState> LoadState();
  static void DeleteState();
  void SaveState();
  void UndoMove();

  // The table.
  runtime::SequencePtr SynchWithBackend(GameState gs);
  runtime::SequencePtr SynchWithBackend();
  CardController2& GetCardElement(const CardPtr& card);
  void ScheduleExecution(std::function<void()> m, float delaySeconds);

  // The flow of turns.
  void EndLocalPlayerTurn();
  runtime::Routine StartAiRound();
  bool TestGameEnd();
  bool AiRoundRunning() const { return currentAiRound.IsRunning(); }
  // True once a winner was found: the end dialog is up and the table takes no more moves.
  bool GameEnded() const { return ended_; }
  void ShowMainMenu();

  // A helper for trying the game out: the computer player's chooser plays the human seat too.
  void ToggleAutoPlay();
  bool AutoPlaying() const { return autoPlay_; }

  // The joker for a video.
  void ShowJokerRewardDialog();
  void ShowJokerRewardVideo();
  void GiveJokerReward();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  runtime::Routine RedrawAndPause();
  runtime::Routine RedrawClearedPiles();
  runtime::Routine PlayHumanTurn();
  runtime::SequencePtr lastRedraw_;
  bool ended_ = false;
  bool autoPlay_ = false;
  bool tableShown_ = false;
};
