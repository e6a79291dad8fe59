/*
 * Applies the rules for laying cards, clearing full piles, passing the turn and finding the
 * winner. A discard pile's size tells which value it takes next, so the rules need no separate
 * counter. TryDisposeCard scores a card for the player on turn and takes it out of that player's
 * lists; a pile that reaches 12 accepts nothing more until CleanFullDiscardPiles moves it to the
 * used cards.
 */
#include "GameState.h"

#include <utility>

int GameState::WinnerPlayerIndex() const {
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].stockPile.empty()) return static_cast<int>(i);
  return -1;
}

CardPtr GameState::GetTopCardFromPile(const CardList& pile) { return pile.empty() ? nullptr : pile.back(); }

// Five cards give 6; a full pile gives 1, the value it will need once cleared.
int GameState::GetNextCardValueForDisposePile(const CardList& disposePile) {
  const auto count = static_cast<int>(disposePile.size());
  return count < FULL_PILE ? count + 1 : 1;
}

bool GameState::CanDisposeCard(const Card& card, const CardList& disposePile) {
  const auto count = static_cast<int>(disposePile.size());
  // A full pile waits to be cleared: even a joker would have to stand for 13 there.
  if (count >= FULL_PILE) return false;
  return card.value == 0 || card.value == count + 1;
}

CardList& GameState::FindNearstDisposePile(const Card& card) {
  if (card.value == 0) return discardPiles.at(static_cast<size_t>(Random().Next(0, PILE_COUNT)));
  int best = 11;
  CardList* chosen = nullptr;
  for (CardList& pile : discardPiles) {
    const CardPtr top = GetTopCardFromPile(pile);
    const int d = Card::CyclicDistance(top.get(), card);
    // The equal sign lets a later pile win a tie.
    if (d <= best) {
      best = d;
      chosen = &pile;
    }
  }
  return *chosen;  // every distance is at most 11, so a pile was chosen
}

bool GameState::TryDisposeCard(CardPtr card, CardList& disposePile) {
  if (!card || !CanDisposeCard(*card, disposePile)) return false;
  // A joker takes the value of its place here, while its jocker flag stays set so that clearing
  // can turn it back.
  card->value = static_cast<int32_t>(disposePile.size()) + 1;
  PlayerState& p = CurrentPlayer();
  // Must be asked before RemoveCard, which takes the card out of the stock pile.
  const bool fromStock = ContainsCard(p.stockPile, *card);
  p.movesInRow += 1;
  p.deltaScore = p.movesInRow;
  if (fromStock) {
    p.movesFromStock += 1;
    // A third move in a row that is the second from the stock scores 3 + 10 * 2 = 23.
    p.deltaScore += 10 * p.movesFromStock;
  }
  p.score += p.deltaScore;
  p.RemoveCard(*card);
  disposePile.push_back(std::move(card));
  return true;
}

bool GameState::TryDisposeCard(const CardPtr& card) {
  // The copy keeps the card alive, since the reference may name an element of a list the move
  // changes.
  const CardPtr keep = card;
  for (CardList& pile : discardPiles)
    if (TryDisposeCard(keep, pile)) return true;
  return false;
}

// Neither checks the pile's rules nor scores; the card must not be null.
void GameState::MoveCard(CardPtr card, CardList& destinationPile) {
  CurrentPlayer().RemoveCard(*card);
  destinationPile.push_back(std::move(card));
}

CardPtr GameState::RemoveTopCardIfHasValue(CardList& pile, int neededValue) {
  if (pile.empty() || !pile.back() || pile.back()->value != neededValue) return nullptr;
  CardPtr top = pile.back();
  pile.pop_back();
  return top;
}

CardList GameState::CleanFullDiscardPiles() {
  CardList cleared;
  for (CardList& pile : discardPiles) {
    if (static_cast<int>(pile.size()) < FULL_PILE) continue;
    for (const CardPtr& card : pile) {
      // Jokers return to 0 before reuse, so that they are drawn as jokers again.
      if (card && card->jocker) card->value = 0;
      cleared.push_back(card);
    }
    pile.clear();
  }
  usedCards.insert(usedCards.end(), cleared.begin(), cleared.end());
  return cleared;
}

void GameState::SelectNextPlayer() {
  auto resetCounters = [](PlayerState& p) {
    p.movesInRow = 0;
    p.deltaScore = 0;
    p.movesFromStock = 0;
  };
  // The range check comes first because CurrentPlayer throws on a bad index. Both the leaving and
  // the arriving player start from zero counters; the score stays.
  if (playerOnTurn >= 0 && static_cast<size_t>(playerOnTurn) < players.size()) resetCounters(CurrentPlayer());
  playerOnTurn += 1;
  if (playerOnTurn < 0 || static_cast<size_t>(playerOnTurn) >= players.size()) playerOnTurn = 0;
  if (!players.empty()) resetCounters(CurrentPlayer());
}
