#pragma once

#include <vector>

#include "game/Card.h"
#include "runtime/Component.h"
#include "runtime/Tween.h"
#include "table/CardController2.h"

namespace runtime {
class GameObject;
class TextLabel;
}  // namespace runtime

class CardController2;
class ILayout;
class TableInput;

// The view of one pile. Each redraw hands it the pile's cards, of which it keeps its own copy: it
// never points into the live table. Its rectangle (of its own object) is where the layout places
// its cards and where touches land. It selects and lifts the player's cards itself; moves it only
// reports, to its input.
class PileController : public runtime::Component {
 public:
  TableInput* input = nullptr;
  int playerIndex = -1;
  runtime::TextLabel* labelCardCounter = nullptr;
  bool showCardBackside = false;
  bool canDragFrom = false;
  std::vector<PileController*> allowedSourcePiles;
  // The cards as last drawn: copies of the table's records, made by the redraw.
  CardList cards;
  std::vector<CardController2*> cardElements;
  // How far a chosen card of this pile rises, as a share of its height.
  float selectionLift = CardController2::SELECTION_LIFT_SHARE;

  // Copies the cards shown, claims their views and returns the one sequence that lays them out.
  runtime::SequencePtr SynchWithBackend(const CardList& shown);
  virtual void CheckAndSyncElements();
  virtual void CardClicked(CardController2* card);
  bool CanDropCardHere(const CardController2* card) const;
  bool CanDragFrom() const;

  // The pile a touched object belongs to: a pile object, or a card view lying in a pile.
  static PileController* FindOn(runtime::GameObject* hit);
  // Dragging: whether this card may be carried off, and selecting it for that.
  virtual bool CanDragCard(const CardController2& card) const;
  virtual void SelectForDrag(CardController2& card);
  // A card dragged here and let go: the same as touching this pile with it selected.
  virtual void DropSelectedCard() {}
  // Puts the cards back in their places (a drag let go over nothing).
  void Relayout();
  // The top card of this pile was held down: quick play, where the pile carries it.
  virtual void CardHeld(CardController2& card);
  // The card a touch on this card of the pile picks up (the top card, on a stacked pile).
  virtual CardController2* PickFor(CardController2* touched) { return touched; }
  // The card the table's selection holds, if any.
  CardController2* Selected() const;

  // Lit while it would take the selected card (after selecting, while dragging), or as the pile of
  // a suggested move.
  bool Lit() const { return lit_; }
  void SetHinted(bool on);
  bool Hinted() const { return hinted_; }
  bool WouldTakeSelected() const;

  bool HandlesTouches() const override { return false; }

 protected:
  void Awake() override;
  void Update() override;
  ILayout* layout_ = nullptr;

 private:
  void UpdateLight();
  void ShowCount();
  runtime::GameObject* light_ = nullptr;
  int shownCount_ = -1;  // none shown yet
  runtime::SequencePtr countPulse_;
  bool lit_ = false;
  bool hinted_ = false;
};

// A player's stock pile: its top card face up; touches select the top card.
class PlayerGameStockPileController : public PileController {
 public:
  CardController2* PickFor(CardController2*) override { return cardElements.empty() ? nullptr : cardElements.back(); }
  void CheckAndSyncElements() override;
  void CardClicked(CardController2* card) override;
  bool CanDragCard(const CardController2& card) const override;
  void SelectForDrag(CardController2& card) override;
  void CardHeld(CardController2& card) override;
};

// A discard pile: a selected card is laid here with a touch on the pile or on its cards.
class DisposePileController : public PileController {
 public:
  void CardClicked(CardController2* card) override;
  void DropSelectedCard() override { DropCard(); }
  bool HandlesTouches() const override { return true; }
  void OnTouch(const runtime::Touch&) override { DropCard(); }
  void DropCard();
};

// One of the player's help piles: a selected hand card laid here ends the turn; otherwise a touch
// selects the pile's top card.
class HelpPileController : public PileController {
 public:
  CardController2* PickFor(CardController2*) override { return cardElements.empty() ? nullptr : cardElements.back(); }
  void CardClicked(CardController2* card) override;
  void DropSelectedCard() override { DropCard(); }
  bool HandlesTouches() const override { return true; }
  void OnTouch(const runtime::Touch&) override { DropCard(); }
  bool CanDragCard(const CardController2& card) const override;
  void SelectForDrag(CardController2& card) override;
  void CardHeld(CardController2& card) override;
  void DropCard();
};

// Quick play, on a pile's object: holding the pile's top card down lays it on the first discard
// pile that takes it. A tap only ever selects or deselects, so the two never mix.
class OnClickCardDisposer : public runtime::Component {
 public:
  void Dispose();
};
