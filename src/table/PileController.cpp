#include "table/PileController.h"

#include <algorithm>

#include "play/GameController.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/CardController2.h"
#include "table/CardLayouts.h"

using namespace runtime;

namespace {
GameController* Driver() { return GameController::instance; }

// The table takes moves only from the human player, in the own turn, while the game goes on.
bool HumanMayMove() {
  const GameController* d = Driver();
  return d && d->gameState.playerOnTurn == 0 && !d->AiRoundRunning() && !d->GameEnded();
}
}  // namespace

void PileController::Awake() { layout_ = Object().GetComponent<ILayout>(); }

void PileController::Update() {
  if (labelCardCounter) labelCardCounter->SetText(std::to_string(cards ? cards->size() : 0));
}

SequencePtr PileController::SynchWithBackend(CardList& shown) {
  copy_.reset();
  cards = &shown;
  CheckAndSyncElements();
  return layout_ ? layout_->DoLayout(cardElements, true) : NewSequence();
}

SequencePtr PileController::SynchWithBackend(CardList&& copy) {
  copy_ = std::move(copy);
  cards = &*copy_;
  CheckAndSyncElements();
  return layout_ ? layout_->DoLayout(cardElements, true) : NewSequence();
}

void PileController::Relayout() {
  if (layout_) layout_->DoLayout(cardElements, true);
}

void PileController::CheckAndSyncElements() {
  cardElements.clear();
  if (!cards || !Driver()) return;
  for (const CardPtr& card : *cards) {
    if (!card) continue;
    CardController2& view = Driver()->GetCardElement(card);
    view.sourcePile = this;
    cardElements.push_back(&view);
    view.showBackside = showCardBackside;
    view.SynchWithBackend(card);
  }
}

bool PileController::CanDropCardHere(const CardController2* card) const {
  return card && std::find(allowedSourcePiles.begin(), allowedSourcePiles.end(), card->sourcePile) !=
                     allowedSourcePiles.end();
}

bool PileController::CanDragFrom() const {
  return canDragFrom && playerIndex == 0 && Driver() && Driver()->gameState.playerOnTurn == 0;
}

void PileController::CardClicked(CardController2* card) {
  if (CanDragFrom() && HumanMayMove() && card) card->ToggleSelect();
}

bool PileController::CanDragCard(const CardController2&) const { return CanDragFrom() && HumanMayMove(); }

void PileController::SelectForDrag(CardController2& card) { card.SelectCard(); }

PileController* PileController::FindOn(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->Parent()) {
    if (auto* pile = o->GetComponent<PileController>()) return pile;
    if (auto* view = o->GetComponent<CardController2>()) return view->sourcePile;
  }
  return nullptr;
}

void PlayerGameStockPileController::CheckAndSyncElements() {
  PileController::CheckAndSyncElements();
  if (cardElements.empty()) return;
  CardController2* top = cardElements.back();
  top->showBackside = false;
  top->SynchWithBackend(top->card);
}

void PlayerGameStockPileController::CardClicked(CardController2*) {
  if (CanDragFrom() && HumanMayMove() && !cardElements.empty()) {
    CardController2* top = cardElements.back();
    top->ToggleSelect();
    if (auto* quick = Object().GetComponent<OnClickCardDisposer>(); quick && top->card) quick->Tapped(top->card->id);
  }
}

bool PlayerGameStockPileController::CanDragCard(const CardController2& card) const {
  return PileController::CanDragCard(card) && !cardElements.empty() && cardElements.back() == &card;
}

void PlayerGameStockPileController::SelectForDrag(CardController2& card) {
  if (!cardElements.empty() && cardElements.back() == &card) card.SelectCard();
}

void DisposePileController::CardClicked(CardController2*) {
  if (CanDropCardHere(CardController2::selectedCard)) DropCard();
}

void DisposePileController::DropCard() {
  CardController2* v = CardController2::selectedCard;
  GameController* driver = Driver();
  if (!driver || !HumanMayMove() || !CanDropCardHere(v) || !cards) return;
  driver->SaveState();
  const bool ok = driver->gameState.TryDisposeCard(v->card, *cards);
  PlayerState& p = driver->gameState.CurrentPlayer();
  const int32_t delta = p.deltaScore;
  const int32_t score = p.score;
  if (p.handCards.empty()) driver->gameState.FillHandCardsForCurrentPlayer();
  SequencePtr t = driver->SynchWithBackend();
  const Vec3 at = Object().Position();
  if (!ok) return;
  SequencePtr after = NewSequence();
  after->SetLink(driver->Object());
  after->Append(t);
  after->AppendCallback([driver, delta, score, at] {
    if (driver->scoreController) {
      driver->scoreController->AnimateDeltaScore(delta, {at.x, at.y});
      driver->scoreController->targetValue = score;
    }
    if (driver->TestGameEnd()) return;
    if (!driver->gameState.CleanFullDiscardPiles().empty()) driver->SynchWithBackend();
  });
}

void HelpPileController::CardClicked(CardController2*) {
  if (CanDropCardHere(CardController2::selectedCard)) {
    DropCard();
    return;
  }
  if (CanDragFrom() && HumanMayMove() && !cardElements.empty()) {
    CardController2* top = cardElements.back();
    top->ToggleSelect();
    if (auto* quick = Object().GetComponent<OnClickCardDisposer>(); quick && top->card) quick->Tapped(top->card->id);
  }
}

bool HelpPileController::CanDragCard(const CardController2& card) const {
  return PileController::CanDragCard(card) && !cardElements.empty() && cardElements.back() == &card;
}

void HelpPileController::SelectForDrag(CardController2& card) {
  if (!cardElements.empty() && cardElements.back() == &card) card.SelectCard();
}

void HelpPileController::DropCard() {
  CardController2* v = CardController2::selectedCard;
  GameController* driver = Driver();
  if (!driver || !HumanMayMove() || !CanDropCardHere(v) || !cards || !v->sourcePile || !v->sourcePile->cards) return;
  driver->SaveState();
  RemoveCardFrom(*v->sourcePile->cards, *v->card);
  cards->push_back(v->card);
  driver->EndLocalPlayerTurn();
}

bool OnClickCardDisposer::Tapped(int32_t cardId) {
  const double now = GetWorld().Time().realTime;
  const bool second = cardId == lastCard_ && now - lastTap_ <= QUICK_TAP;
  lastTap_ = second ? -10 : now;
  lastCard_ = second ? -1 : cardId;
  if (second) Dispose();
  return second;
}

void OnClickCardDisposer::Dispose() {
  GameController* driver = Driver();
  if (CardController2::selectedCard || !driver || !HumanMayMove()) return;
  auto* pile = Object().GetComponent<PileController>();
  if (!pile || !pile->cards || pile->cards->empty()) return;
  const CardPtr top = pile->cards->back();
  if (!top || top->value == 0) return;  // jokers are laid only through a selection
  if (!driver->gameState.TryDisposeCard(top)) return;
  SequencePtr t = driver->SynchWithBackend();
  // A pile the quick play filled is cleared once it has been seen full.
  SequencePtr after = NewSequence();
  after->SetLink(driver->Object());
  after->Append(t);
  after->AppendCallback([driver] {
    if (!driver->gameState.CleanFullDiscardPiles().empty()) driver->SynchWithBackend();
  });
}
