#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "game/GameState.h"

// What a writer keeps about each card it has met, by the card's address: a card shared between
// lists is one object of the stream. Open addressing: the lookup is hot, and the number of cards
// is known before the first one.
template <typename T>
class CardIndex {
 public:
  CardIndex(size_t cards, T none, std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : slots_(std::bit_ceil(std::max<size_t>(16, cards + cards / 2 + 1)), Slot{nullptr, none}, memory) {}

  // What is kept for card; none when it is new, for the caller to fill in.
  T& Of(const ::Card* card) {
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(card) >> 4) * 0x9E3779B97F4A7C15ULL >> 32) & mask;
    while (slots_[at].card && slots_[at].card != card) at = (at + 1) & mask;
    slots_[at].card = card;
    return slots_[at].value;
  }

 private:
  struct Slot {
    const ::Card* card;
    T value;
  };
  std::pmr::vector<Slot> slots_;
};

// The cards of a table, in all its lists.
inline size_t CountCards(const GameState& gs) {
  size_t cards = gs.usedCards.size() + gs.cardStock.size();
  for (const CardList& pile : gs.discardPiles) cards += pile.size();
  for (const PlayerState& p : gs.players) {
    cards += p.stockPile.size() + p.handCards.size();
    for (const CardList& pile : p.helpPiles) cards += pile.size();
  }
  return cards;
}
