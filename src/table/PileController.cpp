#include "table/PileController.h"

#include <algorithm>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/CardController2.h"
#include "table/CardLayouts.h"
#include "table/TableInput.h"

using namespace runtime;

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
  if (!cards || !input) return;
  for (const CardPtr& card : *cards) {
    if (!card) continue;
    CardController2& view = input->GetCardElement(card);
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

bool PileController::CanDragFrom() const { return canDragFrom && playerIndex == 0 && input && input->TakesSelection(); }

void PileController::CardClicked(CardController2* card) {
  if (CanDragFrom() && card) card->ToggleSelect();
}

bool PileController::CanDragCard(const CardController2&) const { return CanDragFrom(); }

void PileController::CardHeld(CardController2&) {}

void PileController::MoveRefused(const CardPtr& card) {
  refusedMoves += 1;
  if (onMoveRefused) onMoveRefused(*this, card);
}

namespace {
// The top card of an own pile held down: quick play, where the pile carries it.
void HoldTop(PileController& pile, CardController2& card) {
  if (!pile.CanDragFrom() || pile.cardElements.empty() || pile.cardElements.back() != &card) return;
  if (auto* quick = pile.Object().GetComponent<OnClickCardDisposer>()) quick->Dispose();
}
}  // namespace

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
  if (CanDragFrom() && !cardElements.empty()) cardElements.back()->ToggleSelect();
}

void PlayerGameStockPileController::CardHeld(CardController2& card) { HoldTop(*this, card); }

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
  if (!input || !CanDropCardHere(v) || !v->card) return;
  const CardPtr card = v->card;
  // The selection is spent by the request: the game lays the card now or after the move in hand.
  v->DeselectCard();
  input->CardLaid(card, *this);
}

void HelpPileController::CardClicked(CardController2*) {
  if (CanDropCardHere(CardController2::selectedCard)) {
    DropCard();
    return;
  }
  if (CanDragFrom() && !cardElements.empty()) cardElements.back()->ToggleSelect();
}

void HelpPileController::CardHeld(CardController2& card) { HoldTop(*this, card); }

bool HelpPileController::CanDragCard(const CardController2& card) const {
  return PileController::CanDragCard(card) && !cardElements.empty() && cardElements.back() == &card;
}

void HelpPileController::SelectForDrag(CardController2& card) {
  if (!cardElements.empty() && cardElements.back() == &card) card.SelectCard();
}

void HelpPileController::DropCard() {
  CardController2* v = CardController2::selectedCard;
  if (!input || !CanDropCardHere(v) || !v->card) return;
  const CardPtr card = v->card;
  v->DeselectCard();
  input->CardLaid(card, *this);
}

void OnClickCardDisposer::Dispose() {
  auto* pile = Object().GetComponent<PileController>();
  if (!pile || !pile->input) return;
  if (CardController2::selectedCard) CardController2::selectedCard->DeselectCard();
  pile->input->QuickPlay(*pile);
}
