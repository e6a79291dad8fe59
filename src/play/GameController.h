#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "play/GameEvents.h"
#include "play/TableSession.h"
#include "runtime/Component.h"
#include "runtime/Routine.h"
#include "runtime/Tween.h"
#include "table/TableInput.h"

namespace runtime {
class GameObject;
class PreferenceStore;
}
class CardController2;
class PileController;
class PlayerController;
class GameEndDialogController;
class OkDialogControlller;
class GetJokerButtonController;
class AnimatedCounterController;

// The game screen's driver: it owns the live game, starts or resumes it, plays every move of the
// human player and of the computer players as its own routines, redraws the table after every
// change and finds the end of the game. The table itself, its undo history and the saved game are
// its session's (TableSession), kept in the preference store the screen's set-up hands it. The
// views only report touches to it (TableInput). The storage operations are static and take the
// store, so the menu and the configuration screen can use them without a game screen.
class GameController : public runtime::Component, public TableInput {
  // First: the fields gameState and history below are its own.
  TableSession session_;

 public:
  static constexpr const char* STATE_KEY = TableSession::STATE_KEY;
  static GameController* instance;

  explicit GameController(runtime::PreferenceStore& preferences) : session_(preferences) {}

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
  GameState& gameState = session_.gameState;
  AnimatedCounterController* scoreController = nullptr;
  std::map<int32_t, CardController2*> cardElements;
  std::vector<GameState>& history = session_.history;
  runtime::RoutineHandle currentAiRound;
  // Called once the game is known, with its number of players, so the screen can seat them.
  std::function<void(int players)> arrangeSeats;
  // Opens the main menu (the screen flow decides how).
  std::function<void()> loadMainMenu;
  // What the rest of the program hears of the game: the screen connects the ads and the statistics.
  GameEvents events;

  // The saved game.
  static std::optional<std::string> SerializeState(const GameState& gs);
  static std::optional<GameState> Deserialize(const std::string& data);
  static std::optional<GameState> LoadState(runtime::PreferenceStore& store);
  static void DeleteState(runtime::PreferenceStore& store);
  // Stores the table and pushes an undo copy: the undo point before a move.
  void SaveState();
  void UndoMove();

  // The table.
  runtime::SequencePtr SynchWithBackend(GameState gs);
  runtime::SequencePtr SynchWithBackend();
  CardController2& GetCardElement(const CardPtr& card) override;
  CardController2* FindCardElement(const CardPtr& card) override;
  void ScheduleExecution(std::function<void()> m, float delaySeconds);

  // The human player's moves. Each is applied in the order asked, after the one before has been
  // shown; one that can no longer be made is refused, and its card shakes.
  void LayOnDiscardPile(const CardPtr& card, size_t pile);
  void LayOnHelpPile(const CardPtr& card, size_t pile);
  // The top card of the own stock pile or of an own help pile, on the first discard pile that takes it.
  void QuickPlay(const CardPtr& top);

  // The flow of turns.
  // Once the human player's turn has ended (the turn loop passed it on a closing move): the end of
  // the game, or the interstitial offered and the computer players' round.
  void EndLocalPlayerTurn();
  runtime::Routine StartAiRound();
  bool TestGameEnd();
  bool AiRoundRunning() const { return aiRound_; }
  // A move of the human player is being shown, or waits for the one before.
  bool MoveRunning() const { return moveRunning_; }
  // The first cards are still on their way from the game stock.
  bool Dealing() const { return deal_ && deal_->IsPlaying(); }
  // True once a winner was found: the end dialog is up and the table takes no more moves.
  bool GameEnded() const { return ended_; }
  // The human player may move now: on turn, no computer round, no winner, not leaving.
  bool HumanMayMove() const;
  void ShowMainMenu();
  // A new game with the stored choices, as the configuration screen starts one (the end dialogs).
  void PlayAgain();

  // A suggested move, chosen as the computer player would choose it for the human seat, on a copy of
  // the table: the card and the pile it would go on are lit, nothing else changes.
  struct Hint {
    CardPtr card;
    PileController* target = nullptr;
  };
  std::optional<Hint> FindHint() const;
  void ShowHint();
  void ClearHint();
  const std::optional<Hint>& ShownHint() const { return hint_; }
  // Makes the suggested move, when one is shown.
  bool PlayHint();
  static constexpr double HINT_SECONDS = 4.0;
  // How long each step of the computer round shows at the instant speed, where nothing moves.
  static constexpr float INSTANT_STEP_SECONDS = 0.45f;
  // The player's animation speed: 1 normal, 0.5 fast, 0 instant (the same events, no waits).
  float TimeFactor() const { return feel_.timeFactor; }

  // A helper for trying the game out: the computer player's chooser plays the human seat too.
  void ToggleAutoPlay();
  bool AutoPlaying() const { return autoPlay_; }

  // The joker for a video. An earned joker is never dropped while the game goes on: it is given at
  // once when the table takes it (a dialog still shrinking does not keep it out), else kept and
  // given as soon as the player is on turn again.
  void ShowJokerRewardDialog();
  void ShowJokerRewardVideo();
  void GiveJokerReward();
  int EarnedJokers() const { return earnedJokers_; }

  // What the table's views report.
  bool TakesSelection() const override;
  int PlayerOnTurn() const override { return gameState.playerOnTurn; }
  bool WouldTake(const CardPtr& card, const PileController& target) const override;
  TableSelection& Selection() override { return selection_; }
  const TableFeel& Feel() const override { return feel_; }
  void CardLaid(const CardPtr& card, PileController& target) override;
  void QuickPlay(PileController& source) override;

  // An action for a layer that may call back after this driver is gone (ads, the dispatcher):
  // once the driver has ended, it only logs that it came too late.
  std::function<void()> BoundToLifetime(std::string what, std::function<void()> action) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Move {
    enum class Kind { Discard, Help, Quick, Undo };
    Kind kind;
    CardPtr card;
    size_t pile = 0;
  };
  void Ask(Move move);
  // The reason goes to the log; the shown text, when there is one, is told to the player; the
  // card's view shakes.
  void Refuse(const Move& move, const MoveResult& why);
  runtime::Routine RunMoves();
  runtime::Routine Apply(Move move);
  void ApplyUndo();
  // How a turn's changes are shown: the human player's at the pace of the redraw, each of the
  // computer's with a pause long enough to follow it.
  enum class Pace { Player, Computer };
  // The one way a turn is played on the table, the human player's move as the computer's turn:
  // each change of the loop is drawn and awaited before the next. last is the last event.
  runtime::Routine Direct(TurnLoop& loop, Pace pace, std::optional<TurnLoop::Event>& last);
  // The laid card's points fly from above it to the score counter.
  void ShowPoints(size_t pile, int32_t delta, int32_t score);
  // Gives the kept jokers when the table takes them: the player on turn, nothing moving, no winner.
  void GiveEarnedJokers();
  bool TakesJoker() const;
  void FirstRedraw();
  // The first redraw's cards leave the game stock one after another, face down until they land.
  runtime::SequencePtr Deal(const runtime::SequencePtr& layout);
  void FinishDeal();
  runtime::Routine AiRoundAfterTheDeal();
  runtime::Routine RedrawAndPause();
  runtime::Routine PlayHumanTurn();

  // The player's card of this id where the player may take it from: hand, stock top, help pile top.
  CardPtr OwnCard(int32_t id, bool handOnly) const;
  runtime::SequencePtr lastRedraw_;
  runtime::SequencePtr deal_;
  std::optional<Hint> hint_;
  // The chooser's dice for the hints' closing moves, apart from the computer players' own.
  mutable RandomGenerator hintDice_;
  double hintShownAt_ = 0;
  // The player's speed and sound, handed to the views; the card the player has chosen.
  TableFeel feel_;
  TableSelection selection_;
  float pointsFlightSeconds_ = 1;
  std::deque<Move> moves_;
  runtime::RoutineHandle moveRunner_;
  runtime::RoutineHandle autoTurn_;
  bool moveRunning_ = false;
  bool aiRound_ = false;
  bool ended_ = false;
  bool leaving_ = false;
  bool rejected_ = false;  // a second driver: it does nothing at all
  bool autoPlay_ = false;
  bool tableShown_ = false;
  int earnedJokers_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
