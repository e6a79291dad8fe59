// A suggested move: the computer player's chooser plays the human seat on a copy of the table, and
// its first move is lit on the real one.
#include <exception>

#include "game/GameAI.h"
#include "play/GameController.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"
#include "table/TableInput.h"

using namespace runtime;

std::optional<GameController::Hint> GameController::FindHint() const {
  if (!HumanMayMove()) return std::nullopt;
  // A copy made through the saved-game format shares no card with the live table.
  const auto text = SerializeState(gameState);
  auto copy = text ? Deserialize(*text) : std::nullopt;
  if (!copy) return std::nullopt;
  // No cards to draw: the chooser picks among the cards the player holds now.
  copy->cardStock.clear();
  copy->usedCards.clear();
  copy->playerOnTurn = 0;
  const GameState before = *copy;
  try {
    // The hint's own dice: asking for a hint must not change how the computer players will choose.
    GameAI::TurnSteps steps = GameAI::MakeTurn(*copy, {}, hintDice_);
    for (int step = 0; step < 3; ++step) {
      const auto done = steps.Next();
      if (!done) break;
      if (*done == GameAI::Step::Refilled) continue;
      for (size_t k = 0; k < copy->discardPiles.size(); ++k)
        if (copy->discardPiles[k].size() > before.discardPiles[k].size())
          return Hint{OwnCard(copy->discardPiles[k].back()->id, false), discardPiles[k]};
      const PlayerState& me = copy->players[0];
      for (size_t h = 0; h < me.helpPiles.size(); ++h)
        if (me.helpPiles[h].size() > before.players[0].helpPiles[h].size())
          return Hint{OwnCard(me.helpPiles[h].back()->id, true), players[0] ? players[0]->HelpPile(h) : nullptr};
      break;
    }
  } catch (const std::exception& e) {
    Log::Warning(std::string("No hint: ") + e.what());
  }
  return std::nullopt;
}

void GameController::ShowHint() {
  ClearHint();
  if (!HumanMayMove() || moveRunning_) {
    Log::Info("Hint refused: the table takes no move now");
    if (feel_.soundEffects) GetWorld().GetAudio().Play("refuse");
    return;
  }
  auto found = FindHint();
  CardController2* view = found && found->card ? FindCardElement(found->card) : nullptr;
  if (!view || !found->target) {
    Log::Info("Hint: no move");
    return;
  }
  view->SetHinted(true);
  found->target->SetHinted(true);
  hint_ = found;
  hintShownAt_ = GetWorld().Time().realTime;
  Log::Info("Hint: " + found->card->ToString() + " on " + found->target->Object().Name());
}

void GameController::ClearHint() {
  if (!hint_) return;
  if (CardController2* view = FindCardElement(hint_->card)) view->SetHinted(false);
  if (hint_->target) hint_->target->SetHinted(false);
  hint_.reset();
}

bool GameController::PlayHint() {
  if (!hint_) return false;
  const Hint h = *hint_;
  ClearHint();
  CardLaid(h.card, *h.target);
  return true;
}
