/*
 * Redraws one seat from a PlayerState: the piles animate together in one returned sequence, while
 * the score target, name and name colour are set at once. Awake stores the background's initial
 * alpha, which later redraws fade to when the seat is on turn.
 */
#include "table/PlayerController.h"

#include "runtime/GameObject.h"
#include "runtime/draw/Drawables.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/PileController.h"
#include "table/TableInput.h"

using namespace runtime;

void PlayerController::Awake() {
  if (!background) return;
  _highlightAlpha = background->Alpha();
  background->SetAlpha(0);
}

SequencePtr PlayerController::SynchWithBackend(const PlayerState& ps, int playerOnTurn) {
  if (counterController) counterController->targetValue = ps.score;
  playerState = ps;
  playerState.stockPile.clear();
  playerState.handCards.clear();
  // Keeps one empty entry per help pile, so indexing below HELP_PILE_COUNT stays valid.
  playerState.helpPiles.assign(PlayerState::HELP_PILE_COUNT, {});
  if (playerName) playerName->SetText(ps.name.value_or(""));
  SequencePtr seq = NewSequence(GetWorld());
  seq->SetLink(Object());
  // Inserting everything at time 0 makes the piles and the fade run side by side.
  if (stockPile) seq->Insert(0, stockPile->SynchWithBackend(ps.stockPile));
  if (handCards) seq->Insert(0, handCards->SynchWithBackend(ps.handCards));
  PileController* help[PlayerState::HELP_PILE_COUNT] = {helpPile_0, helpPile_1, helpPile_2, helpPile_3};
  for (size_t h = 0; h < PlayerState::HELP_PILE_COUNT; ++h)
    if (help[h] && h < ps.helpPiles.size()) seq->Insert(0, help[h]->SynchWithBackend(ps.helpPiles[h]));
  const bool onTurn = playerOnTurn == playerIndex;
  if (playerName) playerName->color = onTurn ? litNameColor : nameColor;
  const float timeFactor = input ? input->Feel().timeFactor : TableFeel{}.timeFactor;
  // At timeFactor 0.5 the fade takes 0.125 seconds.
  if (background) seq->Insert(0, FadeTo(*background, onTurn ? _highlightAlpha : 0.0f, ANIMATION_DURATION * timeFactor));
  // The initial -1 matches neither 0 nor 1, so the first call always notifies.
  if (onTurn_ != static_cast<int>(onTurn)) {
    onTurn_ = onTurn;
    if (onTurnChanged) onTurnChanged(onTurn);
  }
  return seq;
}

// Unset piles are skipped, so an index here does not identify a fixed pile.
std::vector<PileController*> PlayerController::Piles() const {
  std::vector<PileController*> piles;
  for (PileController* pile : {stockPile, helpPile_0, helpPile_1, helpPile_2, helpPile_3, handCards})
    if (pile) piles.push_back(pile);
  return piles;
}

// Null means an index out of range or an unset pile.
PileController* PlayerController::HelpPile(size_t h) const {
  PileController* help[PlayerState::HELP_PILE_COUNT] = {helpPile_0, helpPile_1, helpPile_2, helpPile_3};
  return h < PlayerState::HELP_PILE_COUNT ? help[h] : nullptr;
}
