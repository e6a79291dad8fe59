#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Card.h"

// One player's part of the table.
struct PlayerState {
  static constexpr int HELP_PILE_COUNT = 4;

  std::optional<std::string> name;  // absent until the game names its seats
  int32_t score = 0;
  int32_t movesInRow = 0;
  int32_t movesFromStock = 0;
  int32_t deltaScore = 0;
  CardList stockPile;
  CardList handCards;
  std::vector<CardList> helpPiles = std::vector<CardList>(HELP_PILE_COUNT);

  // Removes the card (by id, first occurrence) from the stock pile, the hand and each help pile.
  void RemoveCard(const Card& card);
  // The player's playable cards other than the stock pile: an exact hand card, then an exact
  // help pile top, then (when allowed) a joker from the hand, else from a help pile top.
  CardPtr FindCardWithValue(int value, bool useJocker) const;
};
