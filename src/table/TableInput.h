#pragma once

#include "game/Card.h"

class CardController2;
class PileController;

// What the table's views ask of the game that drives them, and what they report to it. The views
// only draw and report touches; the game decides what a touch does to the table.
class TableInput {
 public:
  virtual ~TableInput() = default;

  // The view of a card, made on first use.
  virtual CardController2& GetCardElement(const CardPtr& card) = 0;
  // Whether the human player may pick up cards of the own piles now.
  virtual bool TakesSelection() const = 0;
  // Whose turn it is, for the seat views' highlight.
  virtual int PlayerOnTurn() const = 0;

  // The human player lays a card (the selected one, or one dragged) on a pile.
  virtual void CardLaid(const CardPtr& card, PileController& target) = 0;
  // The human player held the top card of an own pile: lay it on the first discard pile that takes it.
  virtual void QuickPlay(PileController& source) = 0;
};
