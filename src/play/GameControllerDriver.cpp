#include <stdexcept>
#include <utility>

#include "game/TurnLoop.h"
#include "play/GameController.h"
#include "play/GameEndDialogController.h"
#include "play/GameConfigController.h"
#include "play/GetJokerButtonController.h"
#include "play/OkDialogControlller.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/Platform.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "settings/GameSettingsController.h"
#include "util/DialogDim.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;

GameController* GameController::instance = nullptr;

namespace {
// How long after the first card the last one leaves the game stock.
constexpr float DEAL_SPREAD_SECONDS = 0.3f;

void LogLine(const std::string& line) { Log::Info(line); }
}  // namespace

void GameController::Awake() {
  if (instance && instance != this) {
    // This driver stays inert: the live one keeps the table.
    rejected_ = true;
    throw std::logic_error("Second call");
  }
  instance = this;
}

void GameController::OnDestroy() {
  alive_.reset();
  if (instance == this) instance = nullptr;
}

void GameController::Start() {
  if (rejected_) return;
  if (events.tableOpened) events.tableOpened();
  // The player's speed and sound settings hold for the whole game on this screen.
  feel_ = {GameSettingsController::AnimationTimeFactor(session_.Store()),
           GameSettingsController::SoundEffectsOn(session_.Store())};
  if (scoreController) pointsFlightSeconds_ = scoreController->animationSeconds;
  std::optional<GameState> table = LoadState(session_.Store());
  if (!table) {
    table = GameState::GenerateNewState(GameConfigController::GetConfiguredNumberOfPlayers(session_.Store()),
                                        GameConfigController::GetConfiguredStockPileSize(session_.Store()),
                                        GameConfigController::GetConfiguredDifficulty(session_.Store()));
    table->players[0].name = GameConfigController::GetConfiguredPlayerName(session_.Store());
    for (size_t i = 1; i < table->players.size(); ++i) table->players[i].name = defaultPlayerNames[i];
  }
  const size_t count = table->players.size();
  if (arrangeSeats) arrangeSeats(static_cast<int>(count));
  for (size_t seat = 2; seat < 4; ++seat)
    if (players[seat] && count <= seat) players[seat]->Object().SetActive(false);
  session_.Open(std::move(*table));
  // Names and the score show from the first frame; the cards and the stock's count come with the
  // first redraw.
  for (size_t seat = 0; seat < count && seat < players.size(); ++seat)
    if (players[seat] && players[seat]->playerName) players[seat]->playerName->SetText(gameState.players[seat].name.value_or(""));
  if (scoreController) scoreController->targetValue = gameState.players[0].score;
  if (gameStockPile && gameStockPile->labelCardCounter) gameStockPile->labelCardCounter->Object().SetActive(false);
  ScheduleExecution([this] { FirstRedraw(); }, 1.0f);
}

void GameController::FirstRedraw() {
  deal_ = Deal(SynchWithBackend());
  lastRedraw_ = deal_;
  if (gameStockPile && gameStockPile->labelCardCounter) gameStockPile->labelCardCounter->Object().SetActive(true);
  // A stored game can already be over (stored just before its end was counted): it ends now.
  if (TestGameEnd()) return;
  if (gameState.playerOnTurn != 0) {
    // Stored while the computer players were on turn: their round is played once the cards lie.
    aiRound_ = true;
    currentAiRound = StartRoutine("StartAiRound", AiRoundAfterTheDeal());
  }
}

Routine GameController::AiRoundAfterTheDeal() {
  co_await WaitFor(deal_);
  co_await StartAiRound();
}

SequencePtr GameController::Deal(const SequencePtr& layout) {
  // The layout's own moves all start at once: they are played to their end at once, which tells
  // every card its place, and the cards then go back to the game stock to be dealt from there.
  layout->Kill(true);
  // A second layout, from the cards' own sizes: the first spaced the stacks by the size the cards
  // were made with, and the next redraw would nudge them.
  SynchWithBackend()->Kill(true);
  const Vec3 stock = gameStockPile ? gameStockPile->Object().Position() : Vec3{};
  Vec3 stockScale{1, 1, 1};
  if (gameStockPile && !gameStockPile->cardElements.empty()) stockScale = gameStockPile->cardElements.back()->Object().LocalScale();
  // Round the table as a dealer would: each seat's stock pile, hand and help piles, one card per
  // seat at a time; then the discard piles of a resumed game.
  std::vector<std::vector<CardController2*>> bySeat;
  for (size_t seat = 0; seat < players.size() && seat < gameState.players.size(); ++seat) {
    if (!players[seat]) continue;
    std::vector<CardController2*> cards;
    for (PileController* pile : {players[seat]->stockPile, players[seat]->handCards, players[seat]->helpPile_0,
                                 players[seat]->helpPile_1, players[seat]->helpPile_2, players[seat]->helpPile_3})
      if (pile) cards.insert(cards.end(), pile->cardElements.begin(), pile->cardElements.end());
    bySeat.push_back(std::move(cards));
  }
  std::vector<CardController2*> order;
  for (size_t round = 0;; ++round) {
    bool any = false;
    for (const auto& cards : bySeat)
      if (round < cards.size()) {
        order.push_back(cards[round]);
        any = true;
      }
    if (!any) break;
  }
  for (PileController* pile : discardPiles)
    if (pile) order.insert(order.end(), pile->cardElements.begin(), pile->cardElements.end());

  struct Flight {
    CardController2* view;
    Vec3 place, scale;
    bool backside;
  };
  std::vector<Flight> flights;
  for (CardController2* view : order) {
    GameObject& o = view->Object();
    // Cards deep in a pile lie hidden in their place already; only the cards that show fly.
    if (!o.ActiveSelf()) continue;
    flights.push_back({view, o.Position(), o.LocalScale(), view->showBackside});
  }
  SequencePtr deal = NewSequence(GetWorld());
  deal->SetLink(Object());
  if (flights.empty()) return deal;
  // The deal takes about DEAL_SPREAD_SECONDS more than one flight, whatever the number of cards.
  const float factor = feel_.timeFactor;
  const float step = flights.size() > 1 ? DEAL_SPREAD_SECONDS * factor / static_cast<float>(flights.size() - 1) : 0.0f;
  for (size_t i = 0; i < flights.size(); ++i) {
    const Flight& f = flights[i];
    GameObject& o = f.view->Object();
    // Waiting under the stock's top cards, face down, at the stock's size.
    o.SetPosition({stock.x, stock.y, stock.z + 0.5f});
    o.SetLocalScale(stockScale);
    f.view->showBackside = true;
    SequencePtr flight = f.view->AnimateMoveTo(f.place, f.scale);
    CardController2* view = f.view;
    const bool backside = f.backside;
    flight->AppendCallback([view, backside] { view->showBackside = backside; });
    deal->Insert(step * static_cast<float>(i), flight);
  }
  return deal;
}

void GameController::FinishDeal() {
  if (!Dealing()) return;
  // A redraw during the deal (the window turned) starts from every card in its place.
  SequencePtr deal = std::move(deal_);
  deal->Kill(true);
}

SequencePtr GameController::SynchWithBackend() { return SynchWithBackend(std::move(gameState)); }

SequencePtr GameController::SynchWithBackend(GameState gs) {
  FinishDeal();
  ClearHint();
  for (auto& [id, view] : cardElements) view->sourcePile = nullptr;
  gameState = std::move(gs);
  if (undoButton) {
    const float target = gameState.playerOnTurn == 0 && !history.empty() && !ended_ && !aiRound_ ? 1.0f : 0.0f;
    const Vec3 s = undoButton->LocalScale();
    ScaleTo(*undoButton, {s.x, target, s.z}, 0.2f * feel_.timeFactor);
  }
  SequencePtr seq = NewSequence(GetWorld());
  seq->SetLink(Object());
  for (size_t k = 0; k < 4; ++k)
    if (discardPiles[k]) seq->Insert(0, discardPiles[k]->SynchWithBackend(gameState.discardPiles[k]));
  for (size_t seat = 0; seat < 4 && seat < gameState.players.size(); ++seat)
    if (players[seat]) seq->Insert(0, players[seat]->SynchWithBackend(gameState.players[seat], gameState.playerOnTurn));
  if (gameStockPile) {
    CardList shown = gameState.cardStock;
    shown.insert(shown.end(), gameState.usedCards.begin(), gameState.usedCards.end());
    seq->Insert(0, gameStockPile->SynchWithBackend(std::move(shown)));
  }
  if (scoreController && !gameState.players.empty()) scoreController->targetValue = gameState.players[0].score;
  // Views that no pile claimed show cards that have left the table.
  std::vector<int32_t> gone;
  for (auto& [id, view] : cardElements)
    if (!view->sourcePile) gone.push_back(id);
  for (int32_t id : gone) {
    CardController2* view = cardElements[id];
    cardElements.erase(id);
    GetWorld().Destroy(view->Object());
  }
  lastRedraw_ = seq;
  if (!tableShown_ && !cardElements.empty()) {
    tableShown_ = true;
    Log::Info("Table drawn " + std::to_string(static_cast<int>(MillisecondsSinceProcessStart())) + " ms after the start");
  }
  return seq;
}

CardController2& GameController::GetCardElement(const CardPtr& card) {
  auto it = cardElements.find(card->id);
  if (it != cardElements.end()) {
    it->second->Object().SetActive(true);
    return *it->second;
  }
  const Vec3 at = gameStockPile ? gameStockPile->Object().Position() : Vec3{};
  CardController2& view = cardTemplate ? cardTemplate(card, at) : MakeCardView(GetWorld(), card, at);
  view.Object().SetName(std::to_string(card->id) + "(" + std::to_string(card->value) + ")");
  view.card = card;
  view.selection = &selection_;
  view.feel = &feel_;
  cardElements[card->id] = &view;
  return view;
}

CardController2* GameController::FindCardElement(const CardPtr& card) {
  if (!card) return nullptr;
  auto it = cardElements.find(card->id);
  return it != cardElements.end() ? it->second : nullptr;
}

void GameController::ScheduleExecution(std::function<void()> m, float delaySeconds) {
  SequencePtr seq = NewSequence(GetWorld());
  seq->SetLink(Object());
  seq->AppendInterval(delaySeconds);
  seq->AppendCallback(std::move(m));
}

std::function<void()> GameController::BoundToLifetime(std::string what, std::function<void()> action) const {
  std::weak_ptr<bool> alive = alive_;
  return [alive, what = std::move(what), action = std::move(action)] {
    if (alive.expired()) {
      Log::Warning(what + " came after the game screen had closed: dropped");
      return;
    }
    if (action) action();
  };
}

bool GameController::HumanMayMove() const {
  // A dialog (the tips, the joker's) holds the table, for keys as for touches.
  return !rejected_ && !leaving_ && tableShown_ && !Dealing() && !DialogDim::AnyUp() && !ended_ && !aiRound_ && !autoTurn_.IsRunning() &&
         gameState.playerOnTurn == 0 && !gameState.players.empty() && gameState.WinnerPlayerIndex() < 0;
}

bool GameController::TakesSelection() const { return HumanMayMove(); }

// The flow of turns.

void GameController::EndLocalPlayerTurn() {
  if (TestGameEnd()) {
    SynchWithBackend();
    return;
  }
  if (events.turnPassed) events.turnPassed();
  // The closing move is the player's too: a resume after a kill in the computer round keeps it.
  session_.TurnPassed();
  // Set before the start, for the same reason as with the moves.
  aiRound_ = true;
  currentAiRound = StartRoutine("StartAiRound", StartAiRound());
}

Routine GameController::RedrawAndPause() {
  SequencePtr t = SynchWithBackend();
  // Without motion the cards jump to their places: each of the computer's steps then stays on the
  // table long enough for a person to follow it.
  co_await WaitSeconds(feel_.timeFactor > 0 ? minPauseBetweeinStateChanges * feel_.timeFactor : INSTANT_STEP_SECONDS);
  co_await WaitFor(t);
}

Routine GameController::StartAiRound() {
  if (jokerRewardButton) jokerRewardButton->show = false;
  co_await RedrawAndPause();
  int budget = 4;
  while (gameState.playerOnTurn != 0 && --budget > 0) {
    TurnLoop turn(gameState, LogLine);
    std::optional<TurnLoop::Event> last;
    co_await Direct(turn, Pace::Computer, last);
    // The round stops where a computer player won: no banner, no joker, no undo.
    if (last == TurnLoop::Event::Won && TestGameEnd()) co_return;
  }
  // Each turn's pass names the next seat, and a table has at most three computer seats (a table
  // with more is neither dealt nor read): the budget is never spent with the turn elsewhere.
  if (gameState.playerOnTurn != 0)
    throw std::logic_error("The computer round ended with seat " + std::to_string(gameState.playerOnTurn) + " on turn");
  gameState.FillHandCardsForCurrentPlayer();
  session_.StoreState();
  co_await RedrawAndPause();
  if (events.roundEnded) events.roundEnded();
  aiRound_ = false;
  currentAiRound = RoutineHandle();
  if (!TestGameEnd() && events.humanTurnStarted) events.humanTurnStarted();
  if (jokerRewardButton) jokerRewardButton->show = !ended_;
}

bool GameController::TestGameEnd() {
  const int w = gameState.WinnerPlayerIndex();
  if (w < 0) return false;
  // One game is counted once, however many moves or routines find its winner.
  if (ended_) return true;
  ended_ = true;
  if (std::exchange(earnedJokers_, 0) > 0) Log::Warning("The earned joker cannot be given: the game is over");
  for (const Move& late : moves_) Refuse(late, MoveResult::Refused("the game is over"));
  moves_.clear();
  // Counting the game and deleting it are one write of the preference file: after a kill the game
  // is either counted and gone, or still there to be finished and counted once.
  runtime::PreferenceStore::Batch oneWrite(session_.Store());
  session_.DeleteState();
  const std::string winner = gameState.players[static_cast<size_t>(w)].name.value_or("");
  GameEndDialogController* dialog = w != 0 ? gameLostDialog : gameWonDialog;
  if (dialog) dialog->Show(winner, gameState.players[0].score);
  if (events.gameEnded) events.gameEnded({w, gameState.players[0].score});
  if (jokerRewardButton) jokerRewardButton->Withdraw();
  if (jokerRewardDialog) jokerRewardDialog->Hide();
  // A finished game has nothing to take back.
  if (undoButton) {
    const Vec3 s = undoButton->LocalScale();
    ScaleTo(*undoButton, {s.x, 0, s.z}, 0.2f);
  }
  return true;
}

void GameController::ShowMainMenu() {
  if (rejected_) return;
  if (std::exchange(leaving_, true)) {
    // Asked again while an interstitial is up: the player does not wait for it.
    Log::Info("Leaving the game at once");
    if (loadMainMenu) loadMainMenu();
    return;
  }
  moves_.clear();
  if (earnedJokers_ > 0) {
    // Left before a move had landed: the joker goes into the hand of the saved game.
    if (!ended_ && !aiRound_ && gameState.playerOnTurn == 0 && gameState.WinnerPlayerIndex() < 0) {
      session_.GiveJokers(std::exchange(earnedJokers_, 0));
    } else {
      Log::Warning("The earned joker cannot be given: the game was left during the computer players' turn");
    }
  }
  if (events.tableClosed) events.tableClosed();
  const bool shown = events.leaving && events.leaving(BoundToLifetime("The interstitial's close", [this] {
                                                          Log::Info("Interstitial closed");
                                                          if (loadMainMenu) loadMainMenu();
                                                        }));
  if (!shown && loadMainMenu) loadMainMenu();
}

void GameController::PlayAgain() {
  // Once: a second press, or one after Menu, finds the screen already on its way out.
  if (rejected_ || std::exchange(leaving_, true)) return;
  Log::Info("Play again");
  moves_.clear();
  if (events.tableClosed) events.tableClosed();
  GameConfigController::OpenNewGame(session_.Store(), GetWorld());
}

void GameController::ToggleAutoPlay() {
  autoPlay_ = !autoPlay_;
  Log::Info(autoPlay_ ? "The computer plays for the human seat" : "The human seat is played by hand again");
}

void GameController::Update() {
  if (rejected_) return;
  if (hint_ && GetWorld().Time().realTime - hintShownAt_ >= HINT_SECONDS) ClearHint();
  GiveEarnedJokers();
  if (GetWorld().GetInput().GetKeyDown(Key::F9)) ToggleAutoPlay();
  if (!autoPlay_ || moveRunning_ || !HumanMayMove()) return;
  autoTurn_ = StartRoutine("PlayHumanTurn", PlayHumanTurn());
}

Routine GameController::PlayHumanTurn() {
  // The same steps and pauses as a computer turn, then the turn passes as after a human move.
  SaveState();
  TurnLoop turn(gameState, LogLine);
  std::optional<TurnLoop::Event> last;
  co_await Direct(turn, Pace::Computer, last);
  EndLocalPlayerTurn();
}

void GameController::ShowJokerRewardDialog() {
  if (!HumanMayMove()) return;
  if (events.tableCovered) events.tableCovered();
  if (jokerRewardDialog) jokerRewardDialog->Show();
}

void GameController::ShowJokerRewardVideo() {
  if (events.tableCovered) events.tableCovered();
  if (events.jokerVideoAsked) events.jokerVideoAsked(BoundToLifetime("The joker reward", [this] { GiveJokerReward(); }));
}

void GameController::GiveJokerReward() {
  Log::Info("Give joker");
  if (rejected_) return;
  if (ended_ || gameState.WinnerPlayerIndex() >= 0) {
    Log::Warning("The earned joker cannot be given: the game is over");
    return;
  }
  ++earnedJokers_;
  GiveEarnedJokers();
}

bool GameController::TakesJoker() const {
  // Unlike a move, a joker needs no free table: a dialog on its way out or the leaving
  // interstitial do not keep it from the hand.
  return !rejected_ && tableShown_ && !Dealing() && !moveRunning_ && !ended_ && !aiRound_ && !autoTurn_.IsRunning() &&
         gameState.playerOnTurn == 0 && !gameState.players.empty() && gameState.WinnerPlayerIndex() < 0;
}

void GameController::GiveEarnedJokers() {
  if (earnedJokers_ == 0 || !TakesJoker()) return;
  // Stored at once: a joker paid for with a video survives a kill.
  session_.GiveJokers(std::exchange(earnedJokers_, 0));
  SynchWithBackend();
}
