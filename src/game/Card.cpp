/*
 * Holds the card arithmetic for discard piles, where values run from 1 to 12 and then begin again
 * at 1, and the helpers that find cards in lists by id.
 */
#include "Card.h"

#include <algorithm>

std::string Card::Text() const { return value == 0 ? "J" : std::to_string(value); }

bool Card::Equals(const Card* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  return other->id == id;
}

std::string Card::ToString() const {
  return "[Card: id=" + std::to_string(id) + ", value=" + std::to_string(value) + "]";
}

int Card::CyclicDistance(const Card* bottom, const Card& top) {
  const int t = top.value;
  if (bottom == nullptr) return t == 0 ? 0 : t - 1;
  const int b = bottom->value;
  if (b == 12 && t == 1) return 0;
  // A joker on either side counts as fitting at once.
  if (b == 0 || t == 0) return 0;
  // An 8 over a 5 gives 2, for the missing 6 and 7.
  if (t > b) return t - b - 1;
  // A 2 over a 10 gives 3, for 11, 12 and 1; equal values give 11.
  return t - b + 11;
}

Card::NeededValues Card::GetNeededValuesBetween(const Card* bottomCard, const Card& toDiscard) {
  // After a 12 this is 13, which the iterator turns into 1.
  const int first = bottomCard == nullptr ? 1 : bottomCard->value + 1;
  return NeededValues(first, toDiscard.value);
}

CardPtr MakeCard(int32_t id, int32_t value, bool jocker) {
  auto card = std::make_shared<Card>();
  card->id = id;
  card->value = value;
  card->jocker = jocker;
  return card;
}

bool ContainsCard(const CardList& cards, int32_t id) {
  // Empty pointers in the list are passed over.
  return std::any_of(cards.begin(), cards.end(), [&](const CardPtr& c) { return c && c->id == id; });
}

bool RemoveCardFrom(CardList& cards, int32_t id) {
  auto it = std::find_if(cards.begin(), cards.end(), [&](const CardPtr& c) { return c && c->id == id; });
  if (it == cards.end()) return false;
  cards.erase(it);
  return true;
}
