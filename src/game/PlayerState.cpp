#include "PlayerState.h"

void PlayerState::RemoveCard(const Card& card) {
  const int32_t id = card.id;  // the card may be freed by the first removal
  RemoveCardFrom(stockPile, id);
  RemoveCardFrom(handCards, id);
  for (CardList& pile : helpPiles) RemoveCardFrom(pile, id);
}

CardPtr PlayerState::FindCardWithValue(int value, bool useJocker) const {
  CardPtr joker;
  for (const CardPtr& card : handCards) {
    if (!card) continue;
    if (card->value == value) return card;
    if (card->value == 0) joker = card;  // the last hand joker wins
  }
  for (const CardList& pile : helpPiles) {
    if (pile.empty() || !pile.back()) continue;
    const CardPtr& top = pile.back();
    if (top->value == value) return top;
    if (top->value == 0 && !joker) joker = top;  // the first help pile joker, only without a hand joker
  }
  return useJocker ? joker : nullptr;
}
