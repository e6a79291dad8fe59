/*
 * Plays the computer's turn as a state machine that changes the GameState one step at a time. Next
 * fills the hand first; later steps try a primary move towards the player's stock top, then a
 * secondary move, and otherwise close the turn with a hand card on a help pile. Each step raises
 * gs.version. The log sink and the default generator are static, so turns share them.
 */
#include "GameAI.h"

#include <memory>

#include "GameRuleError.h"

GameAI::LogSink GameAI::log;

namespace {
std::unique_ptr<RandomGenerator>& RndSlot() {
  static std::unique_ptr<RandomGenerator> rnd;
  return rnd;
}
}  // namespace

RandomGenerator& GameAI::Rnd() {
  auto& rnd = RndSlot();
  if (!rnd) rnd = std::make_unique<RandomGenerator>();
  return *rnd;
}

// Replaces the generator object, so a reference taken earlier from Rnd must not be used
// afterwards.
void GameAI::Seed(uint64_t seed) { RndSlot() = std::make_unique<RandomGenerator>(seed); }

GameAI::TurnSteps GameAI::MakeTurn(GameState& gs, LogSink logSink) { return TurnSteps(gs, std::move(logSink), nullptr); }

GameAI::TurnSteps GameAI::MakeTurn(GameState& gs, LogSink logSink, RandomGenerator& dice) {
  return TurnSteps(gs, std::move(logSink), &dice);
}

std::optional<GameAI::Step> GameAI::TurnSteps::Next() {
  GameState& gs = *gs_;
  switch (phase_) {
    case Phase::Over:
      return std::nullopt;
    case Phase::Closed:
      // The previous call already reported the closing step, so this one only ends the sequence.
      phase_ = Phase::Over;
      return std::nullopt;
    case Phase::NotStarted:
      GameAI::log = log_;
      budget_ = STEP_BUDGET;
      phase_ = Phase::Playing;
      if (gs.FillHandCardsForCurrentPlayer()) {
        gs.version += 1;
        return Step::Refilled;
      }
      // The hand was already full, so this same call goes on to a move instead of reporting a step
      // that changed nothing.
      break;
    case Phase::Playing:
      break;
  }

  // Counted down before the test: from 100, the hundredth pass ends the turn, so at most 99 steps
  // come after the opening refill, which costs nothing.
  budget_ -= 1;
  if (budget_ <= 0 || gs.WinnerPlayerIndex() >= 0) {
    phase_ = Phase::Over;
    return std::nullopt;
  }
  if (gs.CurrentPlayer().handCards.empty()) {
    gs.FillHandCardsForCurrentPlayer();
    gs.version += 1;
    return Step::Refilled;
  }
  Step step = Step::Laid;
  // Both calls carry out the move they find, so the secondary one must run only when the primary
  // one found none.
  if (!ComputePrimaryMove(gs) && !ComputeSecondaryMove(gs)) {
    MoveHandCardToHelpPile(gs, dice_ ? *dice_ : Rnd());
    phase_ = Phase::Closed;
    step = Step::Closed;
  }
  gs.version += 1;
  return step;
}

bool GameAI::ComputePrimaryMove(GameState& gs) {
  PlayerState& p = gs.CurrentPlayer();
  const CardPtr s = GameState::GetTopCardFromPile(p.stockPile);
  if (!s) return false;
  if (gs.TryDisposeCard(s)) return true;

  // The stock top does not fit yet, so look for the next card needed on the pile closest to it.
  CardList& pile = gs.FindNearstDisposePile(*s);
  const int needed = GameState::GetNextCardValueForDisposePile(pile);
  const CardPtr card = p.FindCardWithValue(needed, true);
  if (!card) return false;
  if (!gs.TryDisposeCard(card, pile)) throw GameRuleError("Unexpected card");
  return true;
}

bool GameAI::ComputeSecondaryMove(GameState& gs) {
  PlayerState& p = gs.CurrentPlayer();
  if (p.stockPile.empty()) return false;
  for (size_t i = 0; i < p.handCards.size(); ++i)
    if (TryToDisposeSecondaryCard(p.handCards[i], gs)) return true;
  for (const CardList& pile : p.helpPiles) {
    const CardPtr top = GameState::GetTopCardFromPile(pile);
    if (top && TryToDisposeSecondaryCard(top, gs)) return true;
  }
  return false;
}

bool GameAI::TryToDisposeSecondaryCard(const CardPtr& card, GameState& gs) {
  if (!card || card->value == 0) return false;  // jokers serve only the primary move
  for (size_t q = 0; q < gs.players.size(); ++q) {
    if (static_cast<int>(q) == gs.playerOnTurn) continue;
    const CardPtr t = GameState::GetTopCardFromPile(gs.players[q].stockPile);
    if (!t) return false;
    if (t->IsJocker()) continue;
    // With the card on a discard pile, this opponent would be at most two cards from its stock top.
    if (Card::CyclicDistance(card.get(), *t) <= 2) return false;
    if (gs.TryDisposeCard(card)) return true;
  }
  return false;
}

void GameAI::MoveHandCardToHelpPile(GameState& gs) { MoveHandCardToHelpPile(gs, Rnd()); }

void GameAI::MoveHandCardToHelpPile(GameState& gs, RandomGenerator& dice) {
  PlayerState& p = gs.CurrentPlayer();
  CardList* emptyPile = nullptr;
  for (size_t h = 0; h < p.handCards.size(); ++h) {
    // A copy of the pointer, which keeps the card alive between leaving the hand and joining the
    // pile.
    const CardPtr card = p.handCards[h];
    if (!card) continue;
    for (CardList& pile : p.helpPiles) {
      if (pile.empty()) {
        emptyPile = &pile;
      } else if (pile.back() && pile.back()->value == card->value) {
        p.RemoveCard(*card);
        pile.push_back(card);
        return;
      }
    }
  }
  if (p.handCards.empty()) return;
  // Dice are used only when no help pile top matched a hand card: first for the card, then for the
  // pile if none is empty. Changing this order changes how a seed replays.
  const CardPtr card = p.handCards[static_cast<size_t>(dice.Next(0, static_cast<int32_t>(p.handCards.size())))];
  p.RemoveCard(*card);
  CardList& target = emptyPile ? *emptyPile : p.helpPiles.at(static_cast<size_t>(dice.Next(0, PlayerState::HELP_PILE_COUNT)));
  target.push_back(card);
}
