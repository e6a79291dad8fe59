// The human player's moves: asked for by the table's views (or by the screen's controls), queued,
// and applied one after the other as routines of the driver.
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
// The card of this id in a list, or none: requests name cards of the table they were made on,
// which an undo may since have replaced by a copy.
CardPtr FindById(const CardList& list, int32_t id) {
  for (const CardPtr& c : list)
    if (c && c->id == id) return c;
  return nullptr;
}

CardPtr TopWithId(const CardList& pile, int32_t id) {
  return !pile.empty() && pile.back() && pile.back()->id == id ? pile.back() : nullptr;
}

// How far above a laid card its points appear, in table units.
constexpr float POINTS_ABOVE_CARD = 0.35f;
}  // namespace

CardPtr GameController::OwnCard(int32_t id, bool handOnly) const {
  if (gameState.players.empty()) return nullptr;
  const PlayerState& me = gameState.players[0];
  if (CardPtr c = FindById(me.handCards, id)) return c;
  if (handOnly) return nullptr;
  if (CardPtr c = TopWithId(me.stockPile, id)) return c;
  for (const CardList& help : me.helpPiles)
    if (CardPtr c = TopWithId(help, id)) return c;
  return nullptr;
}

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
  Refuse({Move::Kind::Discard, card, 0}, "no card is laid on that pile");
}

void GameController::QuickPlay(PileController& source) {
  if (source.cards.empty()) return;
  Ask({Move::Kind::Quick, source.cards.back(), 0});
}

void GameController::Ask(Move move) {
  ClearHint();
  if (!move.card && (move.kind == Move::Kind::Discard || move.kind == Move::Kind::Help || move.kind == Move::Kind::Quick))
    return Refuse(move, "no card");
  if (!HumanMayMove()) return Refuse(move, "the table takes no move now");
  moves_.push_back(std::move(move));
  if (moveRunning_) return;
  // Set before the start: the routine may finish within it and clears the flag itself.
  moveRunning_ = true;
  moveRunner_ = StartRoutine("HumanMoves", RunMoves());
}

void GameController::Refuse(const Move& move, const std::string& why, const std::string& shown) {
  // Undo has no pile to show a refusal on; it stays quiet.
  if (move.kind == Move::Kind::Undo) return;
  Log::Info("Move refused: " + why);
  if (CardController2* view = FindCardElement(move.card)) {
    view->Shake();
  } else if (feel_.soundEffects) {
    GetWorld().GetAudio().Play("refuse");
  }
  if (!shown.empty() && events.moveRefused) events.moveRefused(shown);
}

Routine GameController::RunMoves() {
  while (!moves_.empty()) {
    Move move = std::move(moves_.front());
    moves_.pop_front();
    co_await Apply(std::move(move));
  }
  moveRunning_ = false;
}

Routine GameController::Apply(Move move) {
  switch (move.kind) {
    case Move::Kind::Discard:
    case Move::Kind::Quick: co_await LayCard(std::move(move)); break;
    case Move::Kind::Help: ApplyHelpMove(move); break;
    case Move::Kind::Undo: ApplyUndo(); break;
  }
}

Routine GameController::LayCard(Move move) {
  if (!HumanMayMove()) {
    Refuse(move, "the table takes no move now");
    co_return;
  }
  PlayerState& me = gameState.players[0];
  const int32_t id = move.card->id;
  CardPtr card = TopWithId(me.stockPile, id);
  for (const CardList& help : me.helpPiles)
    if (!card) card = TopWithId(help, id);
  if (move.kind == Move::Kind::Quick) {
    if (!card) {
      Refuse(move, "the card is no longer on top of the pile");
      co_return;
    }
    if (card->value == 0) {
      Refuse(move, "a joker is laid only by choosing its pile");
      co_return;
    }
    move.pile = discardPiles.size();
    for (size_t k = 0; k < gameState.discardPiles.size(); ++k)
      if (GameState::CanDisposeCard(*card, gameState.discardPiles[k])) {
        move.pile = k;
        break;
      }
    if (move.pile >= gameState.discardPiles.size()) {
      Refuse(move, "no discard pile takes the card");
      co_return;
    }
  } else {
    if (!card) card = FindById(me.handCards, id);
    if (!card) {
      Refuse(move, "the card is no longer the player's to lay");
      co_return;
    }
  }
  if (move.pile >= gameState.discardPiles.size()) {
    Refuse(move, "no such discard pile");
    co_return;
  }

  SaveState();
  const bool ok = gameState.TryDisposeCard(card, gameState.discardPiles[move.pile]);
  const int32_t delta = me.deltaScore;
  const int32_t score = me.score;
  if (me.handCards.empty()) gameState.FillHandCardsForCurrentPlayer();
  // The table as the player left it survives a kill; a won game is counted below instead.
  if (ok && gameState.WinnerPlayerIndex() < 0) session_.StoreState();
  SequencePtr t = SynchWithBackend();
  PileController* target = move.pile < discardPiles.size() ? discardPiles[move.pile] : nullptr;
  Vec3 at = target ? target->Object().Position() : Vec3{};
  if (!ok) {
    Refuse(move, "the card does not fit that pile", FitRefusal(card->value));
    co_return;
  }
  co_await WaitFor(t);
  // The points rise above the landed card, clear of its number, and fly from there.
  if (CardController2* laid = FindCardElement(card)) {
    at = laid->Object().Position();
    at.y += laid->Height() * 0.5f + POINTS_ABOVE_CARD;
  }
  if (scoreController) {
    scoreController->animationSeconds = pointsFlightSeconds_ * feel_.timeFactor;
    scoreController->AnimateDeltaScore(delta, {at.x, at.y});
    scoreController->targetValue = score;
  }
  if (TestGameEnd()) co_return;
  if (!gameState.CleanFullDiscardPiles().empty()) {
    session_.StoreState();
    co_await WaitFor(SynchWithBackend());
  }
}

void GameController::ApplyHelpMove(const Move& move) {
  if (!HumanMayMove()) return Refuse(move, "the table takes no move now");
  PlayerState& me = gameState.players[0];
  const CardPtr card = FindById(me.handCards, move.card->id);
  if (!card) return Refuse(move, "only a hand card goes on a help pile", I18n::GetI18nString("refused_help"));
  if (move.pile >= me.helpPiles.size()) return Refuse(move, "no such help pile");
  SaveState();
  gameState.MoveCard(card, me.helpPiles[move.pile]);
  EndLocalPlayerTurn();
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
