// The human player's moves: asked for by the table's views (or by the screen's controls), queued,
// and applied one after the other as routines of the driver; and the director that plays every
// turn on the table, the player's move and the computer's turn alike.
#include <string>
#include <utility>

#include "game/GameState.h"
#include "i18n/TextTable.h"
#include "play/GameController.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;

namespace {
// What the player reads when a card does not fit a discard pile: which pile it goes on.
std::string FitRefusal(int value) {
  const int holds = value - 1;  // a pile holding one card less than the value takes it
  const char* key = holds == 0 ? "refused_fit_empty" : holds == 1 ? "refused_fit_one"
                    : value == 8 || value == 11 ? "refused_fit_an" : "refused_fit";
  std::string text = I18n::GetI18nString(key);
  for (const auto& [mark, with] : {std::pair<std::string, std::string>{"{card}", std::to_string(value)},
                                   {"{count}", std::to_string(holds)}})
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), with);
  return text;
}
}  // namespace

namespace {
// How far above a laid card its points appear, in table units.
constexpr float POINTS_ABOVE_CARD = 0.35f;
}  // namespace

CardPtr GameController::OwnCard(int32_t id, bool handOnly) const {
  if (gameState.players.empty()) return nullptr;
  return TurnLoop::OwnCard(gameState.players[0], id, handOnly);
}

// Only answers and changes nothing. LayCard and ApplyHelpMove check again, since the table can
// change while a move waits in the queue.
bool GameController::WouldTake(const CardPtr& card, const PileController& target) const {
  if (!card || !HumanMayMove()) return false;
  for (size_t k = 0; k < discardPiles.size() && k < gameState.discardPiles.size(); ++k)
    if (discardPiles[k] == &target) {
      const CardPtr own = OwnCard(card->id, false);
      return own && GameState::CanDisposeCard(*own, gameState.discardPiles[k]);
    }
  for (size_t h = 0; players[0] && h < PlayerState::HELP_PILE_COUNT; ++h)
    if (players[0]->HelpPile(h) == &target) return OwnCard(card->id, true) != nullptr;
  return false;
}


void GameController::LayOnDiscardPile(const CardPtr& card, size_t pile) {
  Ask({Move::Kind::Discard, card, pile});
}

void GameController::LayOnHelpPile(const CardPtr& card, size_t pile) {
  Ask({Move::Kind::Help, card, pile});
}

void GameController::QuickPlay(const CardPtr& top) { Ask({Move::Kind::Quick, top, 0}); }

void GameController::CardLaid(const CardPtr& card, PileController& target) {
  for (size_t k = 0; k < discardPiles.size(); ++k)
    if (discardPiles[k] == &target) return Ask({Move::Kind::Discard, card, k});
  for (size_t h = 0; players[0] && h < PlayerState::HELP_PILE_COUNT; ++h)
    if (players[0]->HelpPile(h) == &target) return Ask({Move::Kind::Help, card, h});
  Refuse({Move::Kind::Discard, card, 0}, MoveResult::Refused("no card is laid on that pile"));
}

void GameController::QuickPlay(PileController& source) {
  if (source.cards.empty()) return;
  Ask({Move::Kind::Quick, source.cards.back(), 0});
}

void GameController::Ask(Move move) {
  ClearHint();
  if (!move.card && (move.kind == Move::Kind::Discard || move.kind == Move::Kind::Help || move.kind == Move::Kind::Quick))
    return Refuse(move, MoveResult::Refused("no card"));
  if (!HumanMayMove()) return Refuse(move, MoveResult::Refused("the table takes no move now"));
  moves_.push_back(std::move(move));
  if (moveRunning_) return;
  // Set before the start: the routine may finish within it and clears the flag itself.
  moveRunning_ = true;
  moveRunner_ = StartRoutine("HumanMoves", RunMoves());
}

void GameController::Refuse(const Move& move, const MoveResult& why) {
  // Undo has no pile to show a refusal on; it stays quiet.
  if (move.kind == Move::Kind::Undo) return;
  Log::Info("Move refused: " + why.reason());
  if (CardController2* view = FindCardElement(move.card)) {
    view->Shake();
  } else if (feel_.soundEffects) {
    GetWorld().GetAudio().Play("refuse");
  }
  if (why.shown().empty() || !events.moveRefused) return;
  events.moveRefused(why.shown() == "refused_fit" && move.card ? FitRefusal(move.card->value) : I18n::GetI18nString(why.shown()));
}

Routine GameController::RunMoves() {
  while (!moves_.empty()) {
    // Taken out of the queue before it is applied, because TestGameEnd and ShowMainMenu may clear
    // moves_ while Apply is suspended.
    Move move = std::move(moves_.front());
    moves_.pop_front();
    co_await Apply(std::move(move));
  }
  moveRunning_ = false;
}

Routine GameController::Apply(Move move) {
  if (move.kind == Move::Kind::Undo) {
    ApplyUndo();
    co_return;
  }
  if (!HumanMayMove()) {
    Refuse(move, MoveResult::Refused("the table takes no move now"));
    co_return;
  }
  const int32_t id = move.card->id;
  Result<TurnLoop> loop = move.kind == Move::Kind::Quick  ? session_.QuickPlay(id)
                          : move.kind == Move::Kind::Help ? session_.LayOnHelpPile(id, move.pile)
                                                          : session_.LayOnDiscardPile(id, move.pile);
  if (!loop) {
    Refuse(move, MoveResult::From(loop));
    co_return;
  }
  std::optional<TurnLoop::Event> last;
  co_await Direct(*loop, Pace::Player, last);
  if (last == TurnLoop::Event::Refused) {
    Refuse(move, loop->Refusal());
  } else if (last == TurnLoop::Event::Won && move.kind != Move::Kind::Help) {
    TestGameEnd();
  } else if (last == TurnLoop::Event::Won || last == TurnLoop::Event::Passed) {
    EndLocalPlayerTurn();
  }
}

Routine GameController::Direct(TurnLoop& loop, Pace pace, std::optional<TurnLoop::Event>& last) {
  const bool player = pace == Pace::Player;
  while (const auto e = loop.Next()) {
    last = e;
    switch (*e) {
      case TurnLoop::Event::Won:
      case TurnLoop::Event::Passed: co_return;
      case TurnLoop::Event::Refused:
        // The card goes back where it came from.
        SynchWithBackend();
        co_return;
      case TurnLoop::Event::Closed:
        // The computer round's first redraw shows the player's closing move.
        if (player) continue;
        break;
      case TurnLoop::Event::Laid:
        if (player) {
          const PlayerState& me = gameState.CurrentPlayer();
          const int32_t delta = me.deltaScore, score = me.score;
          // The table as the player left it survives a kill, a won one too: a start that finds
          // a finished game stored ends it there and counts it.
          session_.StoreState();
          co_await WaitFor(SynchWithBackend());
          ShowPoints(loop.Move()->pile, delta, score);
          continue;
        }
        break;
      case TurnLoop::Event::Cleared:
        if (player) {
          session_.StoreState();
          co_await WaitFor(SynchWithBackend());
          continue;
        }
        break;
      case TurnLoop::Event::Refilled: break;
    }
    co_await RedrawAndPause();
  }
}

void GameController::ShowPoints(size_t pile, int32_t delta, int32_t score) {
  if (!scoreController || pile >= discardPiles.size() || gameState.discardPiles[pile].empty()) return;
  Vec3 at = discardPiles[pile] ? discardPiles[pile]->Object().Position() : Vec3{};
  // The points rise above the landed card, clear of its number, and fly from there.
  if (CardController2* laid = FindCardElement(gameState.discardPiles[pile].back())) {
    at = laid->Object().Position();
    at.y += laid->Height() * 0.5f + POINTS_ABOVE_CARD;
  }
  scoreController->animationSeconds = pointsFlightSeconds_ * feel_.timeFactor;
  scoreController->AnimateDeltaScore(delta, {at.x, at.y});
  scoreController->targetValue = score;
}

void GameController::ApplyUndo() {
  if (aiRound_ || ended_ || gameState.playerOnTurn != 0 || gameState.WinnerPlayerIndex() >= 0) return;
  session_.UndoMove();
  SynchWithBackend();
}

void GameController::UndoMove() {
  if (!HumanMayMove()) return;
  Ask({Move::Kind::Undo, nullptr, 0});
}
