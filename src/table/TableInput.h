#pragma once

#include "game/Card.h"

class CardController2;
class PileController;

// How the table moves and sounds, from the player's settings: a value the game owns and hands to
// its views (views made without a game move and sound at these defaults).
struct TableFeel {
  // Scales every card flight: 1 normal, 0.5 fast, 0 instant (cards jump to their places).
  float timeFactor = 1.0f;
  bool soundEffects = true;
  // A refusal: the card shakes back for this long (feedback only: nothing waits for it).
  static constexpr float SHAKE_SECONDS = 0.32f;
};

// The human player's one chosen card on a table; the game owns it and hands it to its views.
struct TableSelection {
  CardController2* selectedCard = nullptr;
};

// What the table's views ask of the game that drives them, and what they report to it. The views
// only draw and report touches; the game decides what a touch does to the table.
class TableInput {
 public:
  virtual ~TableInput() = default;

  // The view of a card, made on first use.
  virtual CardController2& GetCardElement(const CardPtr& card) = 0;
  // The view of a card if it has one; never makes one.
  virtual CardController2* FindCardElement(const CardPtr& card) = 0;
  // Whether the human player may pick up cards of the own piles now.
  virtual bool TakesSelection() const = 0;
  // Whose turn it is, for the seat views' highlight.
  virtual int PlayerOnTurn() const = 0;
  // Whether laying this card of the human player on this pile would be taken now, by the rules.
  virtual bool WouldTake(const CardPtr& card, const PileController& target) const = 0;
  virtual TableSelection& Selection() = 0;
  virtual const TableFeel& Feel() const = 0;

  // The human player lays a card (the selected one, or one dragged) on a pile.
  virtual void CardLaid(const CardPtr& card, PileController& target) = 0;
  // The human player held the top card of an own pile: lay it on the first discard pile that takes it.
  virtual void QuickPlay(PileController& source) = 0;
};
