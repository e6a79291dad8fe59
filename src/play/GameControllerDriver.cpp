#include <stdexcept>

#include "ads/AdMediator.h"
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
#include "stats/counter/AnimatedCounterController.h"
#include "stats/GlobalPlayerStatsController.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;
namespace ads = xol::AdMediator;

GameController* GameController::instance = nullptr;

namespace {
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
  if (!rejected_ && CardController2::selectedCard) CardController2::selectedCard = nullptr;
}

void GameController::Start() {
  if (rejected_) return;
  ads::AdMediator::LoadBanner();
  ads::AdMediator::ResetShowTime();
  if (auto saved = LoadState()) {
    gameState = std::move(*saved);
  } else {
    gameState = GameState::GenerateNewState(GameConfigController::GetConfiguredNumberOfPlayers(),
                                            GameConfigController::GetConfiguredStockPileSize(),
                                            GameConfigController::GetConfiguredDifficulty());
    gameState.players[0].name = GameConfigController::GetConfiguredPlayerName();
    for (size_t i = 1; i < gameState.players.size(); ++i) gameState.players[i].name = defaultPlayerNames[i];
  }
  const size_t count = gameState.players.size();
  if (arrangeSeats) arrangeSeats(static_cast<int>(count));
  for (size_t seat = 2; seat < 4; ++seat)
    if (players[seat] && count <= seat) players[seat]->Object().SetActive(false);
  // A table stored while a full pile was still on show: the pile is cleared before anyone plays.
  if (gameState.WinnerPlayerIndex() < 0) gameState.CleanFullDiscardPiles();
  SaveState();
  history.clear();
  ScheduleExecution([this] { FirstRedraw(); }, 1.0f);
}

void GameController::FirstRedraw() {
  SynchWithBackend();
  // A stored game can already be over (stored just before its end was counted): it ends now.
  if (TestGameEnd()) return;
  if (gameState.playerOnTurn != 0) {
    // Stored while the computer players were on turn: their round is played now.
    aiRound_ = true;
    currentAiRound = StartRoutine("StartAiRound", StartAiRound());
  }
}

SequencePtr GameController::SynchWithBackend() { return SynchWithBackend(std::move(gameState)); }

SequencePtr GameController::SynchWithBackend(GameState gs) {
  for (auto& [id, view] : cardElements) view->sourcePile = nullptr;
  gameState = std::move(gs);
  if (undoButton) {
    const float target = gameState.playerOnTurn == 0 && !history.empty() && !ended_ && !aiRound_ ? 1.0f : 0.0f;
    const Vec3 s = undoButton->LocalScale();
    ScaleTo(*undoButton, {s.x, target, s.z}, 0.2f);
  }
  SequencePtr seq = NewSequence();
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
  cardElements[card->id] = &view;
  return view;
}

void GameController::ScheduleExecution(std::function<void()> m, float delaySeconds) {
  SequencePtr seq = NewSequence();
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
  return !rejected_ && !leaving_ && tableShown_ && !ended_ && !aiRound_ && !autoTurn_.IsRunning() &&
         gameState.playerOnTurn == 0 && !gameState.players.empty() && gameState.WinnerPlayerIndex() < 0;
}

bool GameController::TakesSelection() const { return HumanMayMove(); }

// The flow of turns.

void GameController::EndLocalPlayerTurn() {
  if (TestGameEnd()) {
    SynchWithBackend();
    return;
  }
  PassTurn();
}

void GameController::PassTurn() {
  ads::AdMediator::HideBanner();
  ads::AdMediator::ShowInterstitial(0, false, nullptr);
  gameState.SelectNextPlayer();
  history.clear();
  // Set before the start, for the same reason as with the moves.
  aiRound_ = true;
  currentAiRound = StartRoutine("StartAiRound", StartAiRound());
}

Routine GameController::RedrawAndPause() {
  SequencePtr t = SynchWithBackend();
  co_await WaitSeconds(minPauseBetweeinStateChanges);
  co_await WaitFor(t);
}

Routine GameController::StartAiRound() {
  if (jokerRewardButton) jokerRewardButton->show = false;
  co_await RedrawAndPause();
  int budget = 4;
  while (gameState.playerOnTurn != 0 && --budget > 0) {
    TurnLoop turn(gameState, LogLine);
    bool won = false;
    while (const auto e = turn.Next()) {
      if (*e == TurnLoop::Event::Won) won = true;
      if (*e == TurnLoop::Event::Won || *e == TurnLoop::Event::Passed) break;
      co_await RedrawAndPause();
    }
    // The round stops where a computer player won: no banner, no joker, no undo.
    if (won && TestGameEnd()) co_return;
  }
  gameState.playerOnTurn = 0;
  gameState.FillHandCardsForCurrentPlayer();
  co_await RedrawAndPause();
  ads::AdMediator::FetchAsyncInterstitials();
  aiRound_ = false;
  currentAiRound = RoutineHandle();
  if (!TestGameEnd()) ads::AdMediator::ShowBanner();
  if (jokerRewardButton) jokerRewardButton->show = true;
}

bool GameController::TestGameEnd() {
  const int w = gameState.WinnerPlayerIndex();
  if (w < 0) return false;
  // One game is counted once, however many moves or routines find its winner.
  if (ended_) return true;
  ended_ = true;
  for (const Move& late : moves_) Refuse(late, "the game is over");
  moves_.clear();
  PlayerStats record =
      GlobalPlayerStatsController::GetPlayerStats().value_or(GlobalPlayerStatsController::DefaultPlayerStatsGenerator());
  record.gamesStarted += 1;
  record.scorePoints += static_cast<int64_t>(gameState.players[0].score);
  DeleteState();
  const std::string winner = gameState.players[static_cast<size_t>(w)].name.value_or("");
  GameEndDialogController* dialog = w != 0 ? gameLostDialog : gameWonDialog;
  if (dialog) dialog->Show(winner, gameState.players[0].score);
  if (w != 0) {
    record.gamesLost += 1;
  } else {
    record.gamesWon += 1;
  }
  GlobalPlayerStatsController::SaveStats(record);
  ads::AdMediator::HideBanner();
  if (jokerRewardButton) jokerRewardButton->show = false;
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
  ads::AdMediator::DestroyBanner();
  const bool shown = ads::AdMediator::ShowInterstitial(1, false, BoundToLifetime("The interstitial's close", [this] {
                                                          Log::Info("Interstitial closed");
                                                          if (loadMainMenu) loadMainMenu();
                                                        }));
  if (!shown && loadMainMenu) loadMainMenu();
}

void GameController::SaveState() {
  Log::Info("Save state ");
  try {
    const auto text = SerializeState(gameState);
    if (!text) return;
    runtime::Preferences().SetString(STATE_KEY, *text);
    runtime::Preferences().Flush();
    if (auto copy = Deserialize(*text)) history.push_back(std::move(*copy));
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
}

void GameController::StoreState() {
  try {
    const auto text = SerializeState(gameState);
    if (!text) return;
    runtime::Preferences().SetString(STATE_KEY, *text);
    runtime::Preferences().Flush();
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
}

void GameController::ToggleAutoPlay() {
  autoPlay_ = !autoPlay_;
  Log::Info(autoPlay_ ? "The computer plays for the human seat" : "The human seat is played by hand again");
}

void GameController::Update() {
  if (rejected_) return;
  if (GetWorld().GetInput().GetKeyDown(Key::F9)) ToggleAutoPlay();
  if (!autoPlay_ || moveRunning_ || !HumanMayMove()) return;
  autoTurn_ = StartRoutine("PlayHumanTurn", PlayHumanTurn());
}

Routine GameController::PlayHumanTurn() {
  // The same steps and pauses as a computer turn, then the turn passes as after a human move.
  SaveState();
  TurnLoop turn(gameState, LogLine, false);
  while (const auto e = turn.Next()) {
    if (*e == TurnLoop::Event::Won) break;
    co_await RedrawAndPause();
  }
  if (TestGameEnd()) {
    SynchWithBackend();
    co_return;
  }
  PassTurn();
}

void GameController::ShowJokerRewardDialog() {
  if (!HumanMayMove()) return;
  ads::AdMediator::HideBanner();
  if (jokerRewardDialog) jokerRewardDialog->Show();
}

void GameController::ShowJokerRewardVideo() {
  ads::AdMediator::HideBanner();
  ads::AdMediator::ShowRewardedVideo(0, BoundToLifetime("The joker reward", [this] { GiveJokerReward(); }));
}

void GameController::GiveJokerReward() {
  Log::Info("Give joker");
  if (gameState.playerOnTurn != 0 || !HumanMayMove()) return;
  Ask({Move::Kind::Joker, nullptr, 0, nullptr});
}
