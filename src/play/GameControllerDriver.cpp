#include <stdexcept>

#include "ads/AdMediator.h"
#include "game/GameAI.h"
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

void GameController::Awake() {
  if (instance && instance != this) throw std::logic_error("Second call");
  instance = this;
}

void GameController::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (CardController2::selectedCard) CardController2::selectedCard = nullptr;
}

void GameController::Start() {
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
  SaveState();
  history.clear();
  ScheduleExecution([this] { SynchWithBackend(); }, 1.0f);
}

SequencePtr GameController::SynchWithBackend() { return SynchWithBackend(std::move(gameState)); }

SequencePtr GameController::SynchWithBackend(GameState gs) {
  for (auto& [id, view] : cardElements) view->sourcePile = nullptr;
  gameState = std::move(gs);
  if (undoButton) {
    const float target = gameState.playerOnTurn == 0 && !history.empty() && !ended_ ? 1.0f : 0.0f;
    const Vec3 s = undoButton->LocalScale();
    ScaleTo(*undoButton, {s.x, target, s.z}, 0.2f);
  }
  SequencePtr seq = NewSequence();
  seq->SetLink(Object());
  for (size_t k = 0; k < 4; ++k)
    if (discardPiles[k]) seq->Insert(0, discardPiles[k]->SynchWithBackend(gameState.discardPiles[k]));
  for (size_t seat = 0; seat < 4 && seat < gameState.players.size(); ++seat)
    if (players[seat]) seq->Insert(0, players[seat]->SynchWithBackend(gameState.players[seat]));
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

void GameController::EndLocalPlayerTurn() {
  if (TestGameEnd()) return;
  ads::AdMediator::HideBanner();
  ads::AdMediator::ShowInterstitial(0, false, nullptr);
  gameState.SelectNextPlayer();
  history.clear();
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
  while (true) {
    if (gameState.playerOnTurn == 0) break;
    if (--budget <= 0) break;
    // A pile left full before this turn is cleared first: the computer player never meets one.
    if (!gameState.CleanFullDiscardPiles().empty()) co_await RedrawAndPause();
    GameAI::TurnSteps turn = GameAI::MakeTurn(gameState, [](const std::string& line) { Log::Info(line); });
    while (turn.Advance()) {
      co_await RedrawAndPause();
      if (!gameState.CleanFullDiscardPiles().empty()) co_await RedrawAndPause();
    }
    if (TestGameEnd()) co_return;
    gameState.SelectNextPlayer();
  }
  if (!gameState.CleanFullDiscardPiles().empty()) {
    co_await WaitSeconds(minPauseBetweeinStateChanges);
    co_await WaitFor(lastRedraw_);
  }
  gameState.playerOnTurn = 0;
  gameState.FillHandCardsForCurrentPlayer();
  co_await RedrawAndPause();
  ads::AdMediator::FetchAsyncInterstitials();
  currentAiRound = RoutineHandle();
  if (!TestGameEnd()) ads::AdMediator::ShowBanner();
  if (jokerRewardButton) jokerRewardButton->show = true;
}

bool GameController::TestGameEnd() {
  const int w = gameState.WinnerPlayerIndex();
  if (w < 0) return false;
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
  ended_ = true;
  // A finished game has nothing to take back.
  if (undoButton) {
    const Vec3 s = undoButton->LocalScale();
    ScaleTo(*undoButton, {s.x, 0, s.z}, 0.2f);
  }
  return true;
}

void GameController::ShowMainMenu() {
  ads::AdMediator::DestroyBanner();
  auto open = loadMainMenu;
  const bool shown = ads::AdMediator::ShowInterstitial(1, false, [open] {
    Log::Info("Interstitial closed");
    if (open) open();
  });
  if (!shown && open) open();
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

void GameController::UndoMove() {
  if (currentAiRound.IsRunning() || ended_) return;
  if (gameState.playerOnTurn != 0) return;
  GameState copy;
  if (!history.empty()) {
    copy = std::move(history.back());
    history.pop_back();
  } else {
    copy = gameState;
  }
  Log::Info("Undo move");
  SynchWithBackend(std::move(copy));
}

void GameController::ToggleAutoPlay() {
  autoPlay_ = !autoPlay_;
  Log::Info(autoPlay_ ? "The computer plays for the human seat" : "The human seat is played by hand again");
}

void GameController::Update() {
  if (GetWorld().GetInput().GetKeyDown(Key::F9)) ToggleAutoPlay();
  if (!autoPlay_ || ended_ || currentAiRound.IsRunning() || gameState.playerOnTurn != 0 || cardElements.empty()) return;
  currentAiRound = StartRoutine("PlayHumanTurn", PlayHumanTurn());
}

Routine GameController::PlayHumanTurn() {
  // The same steps and pauses as a computer turn, then the turn passes as after a human move.
  SaveState();
  GameAI::TurnSteps turn = GameAI::MakeTurn(gameState, [](const std::string& line) { Log::Info(line); });
  while (turn.Advance()) {
    co_await RedrawAndPause();
    if (!gameState.CleanFullDiscardPiles().empty()) co_await RedrawAndPause();
  }
  if (TestGameEnd()) {
    currentAiRound = RoutineHandle();
    co_return;
  }
  ads::AdMediator::HideBanner();
  ads::AdMediator::ShowInterstitial(0, false, nullptr);
  gameState.SelectNextPlayer();
  history.clear();
  co_await StartAiRound();
}

void GameController::ShowJokerRewardDialog() {
  ads::AdMediator::HideBanner();
  if (jokerRewardDialog) jokerRewardDialog->Show();
}

void GameController::ShowJokerRewardVideo() {
  ads::AdMediator::HideBanner();
  ads::AdMediator::ShowRewardedVideo(0, [this] { GiveJokerReward(); });
}

void GameController::GiveJokerReward() {
  Log::Info("Give joker");
  if (gameState.playerOnTurn != 0) return;
  gameState.GiveJoker();
  SynchWithBackend();
}
