/*
 * Sets up the table, keeps hands supplied and copies whole states. GenerateNewState shuffles a
 * stock and deals each player's stock pile and hand from it. Ordinary draws go through
 * NextCardFromStockPile, which refills an exhausted stock by itself, while a hand refill may
 * create a helping card instead.
 */
#include "GameState.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

GameState GameState::GenerateNewState(int players, int pileSize, float difficulty, std::optional<uint64_t> seed) {
  GameState gs;
  // Must precede GenerateCardStock, whose shuffle already draws random numbers.
  if (seed) gs.SeedRandom(*seed);
  gs.difficulty = difficulty;
  gs.pileSize = pileSize;
  gs.GenerateCardStock();
  const int count = std::max(players, 2);
  gs.players.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    PlayerState ps;
    ps.name = "Player " + std::to_string(i);
    gs.FillCards(ps.stockPile, pileSize);
    gs.FillHandCards(ps, 0.0f);
    gs.players.push_back(std::move(ps));
  }
  return gs;
}

void GameState::GenerateCardStock() {
  // Twelve rounds of twelve values plus two jokers make 146.
  cardStock.reserve(cardStock.size() + 146);
  for (int round = 0; round < 12; ++round)
    for (int value = 1; value <= 12; ++value) cardStock.push_back(CreateNewCard(value));
  cardStock.push_back(CreateNewCard(0));
  cardStock.push_back(CreateNewCard(0));
  ShuffleCards(cardStock);
}

CardPtr GameState::CreateNewCard(int32_t cardValue) { return MakeCard(NextId(), cardValue, cardValue == 0); }

void GameState::ShuffleCards(CardList& cards) {
  const auto count = static_cast<int32_t>(cards.size());
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = Random().Next(0, count);
    std::swap(cards[static_cast<size_t>(i)], cards[static_cast<size_t>(j)]);
  }
}

// Here maxAmount is the size to reach, not the number to add: three slots with a null at index 1
// and maxAmount 5 receive cards at 1, 3 and 4.
bool GameState::FillCards(CardList& cards, int maxAmount) {
  bool placed = false;
  for (int i = 0; i < maxAmount; ++i) {
    const auto place = static_cast<size_t>(i);
    if (place < cards.size()) {
      if (cards[place]) continue;
      cards[place] = NextCardFromStockPile();
    } else {
      cards.push_back(NextCardFromStockPile());
    }
    placed = true;
  }
  return placed;
}

CardPtr GameState::NextCardFromStockPile() {
  // Either branch leaves cards in the stock, so the loop ends and there is a card to take.
  while (cardStock.empty()) {
    if (usedCards.empty()) {
      GenerateCardStock();
    } else {
      cardStock.insert(cardStock.end(), usedCards.begin(), usedCards.end());
      usedCards.clear();
      ShuffleCards(cardStock);
    }
  }
  CardPtr card = std::move(cardStock.front());
  cardStock.erase(cardStock.begin());
  return card;
}

bool GameState::FillHandCards(PlayerState& ps, float cheatProbality) {
  CardList& hand = ps.handCards;
  std::erase(hand, nullptr);
  const auto held = static_cast<int>(hand.size());
  const CardPtr stockTop = GetTopCardFromPile(ps.stockPile);
  // GiveJoker can push a hand beyond HAND_SIZE, so a larger hand also counts as full.
  if (held >= HAND_SIZE) return false;

  for (int i = held; i < HAND_SIZE; ++i) {
    CardPtr added;
    // With a stock top present, a number is drawn for each missing card even at probability 0, so
    // these draws are part of a seeded sequence.
    if (stockTop && Random().NextDouble() < cheatProbality) {
      cheatProbality = 0.0f;  // at most one helping card per refill
      const CardList& pile = FindNearstDisposePile(*stockTop);
      const CardPtr pileTop = GetTopCardFromPile(pile);
      int looked = 0;
      // A joker target never ends the walk; after one full cycle nothing new can turn up.
      for (int v : Card::GetNeededValuesBetween(pileTop.get(), *stockTop)) {
        if (++looked > FULL_PILE) break;
        // With 4 on the pile, 8 on the stock and a 5 in hand, the 5 is passed over and a 6 is
        // created.
        if (!ps.FindCardWithValue(v, false)) {
          added = CreateNewCard(v);
          break;
        }
      }
    }
    // Also reached when the hand already holds the needed values that were looked at.
    if (!added) added = NextCardFromStockPile();
    hand.push_back(std::move(added));
  }
  return true;
}

bool GameState::FillHandCardsForCurrentPlayer() {
  // Only player 0 is helped: difficulty 0 gives a chance of 0.4, 0.5 gives 0.2 and 1 gives none.
  const float cheat = playerOnTurn == 0 ? (1.0f - difficulty) * 0.4f : 0.0f;
  return FillHandCards(CurrentPlayer(), cheat);
}

void GameState::GiveJoker() { players.at(0).handCards.push_back(CreateNewCard(0)); }

bool GameState::IsHalfGame() const {
  // Rounds down: with pileSize 15 the half is 7, so a stock pile of 6 is the first to count.
  const int half = pileSize / 2;
  return std::any_of(players.begin(), players.end(),
                     [&](const PlayerState& ps) { return static_cast<int>(ps.stockPile.size()) < half; });
}

namespace {
void CopyCards(CardList& cards) {
  for (CardPtr& card : cards)
    if (card) card = std::make_shared<Card>(*card);
}
}  // namespace

GameState DeepCopy(const GameState& gs) {
  // This copies the lists but still shares the cards, so each list is then given its own. A new
  // card list in the state needs the same treatment here. Ids stay equal, which lets cards be
  // matched across copies.
  GameState copy = gs;
  for (CardList& pile : copy.discardPiles) CopyCards(pile);
  CopyCards(copy.usedCards);
  CopyCards(copy.cardStock);
  for (PlayerState& player : copy.players) {
    CopyCards(player.stockPile);
    CopyCards(player.handCards);
    for (CardList& help : player.helpPiles) CopyCards(help);
  }
  return copy;
}
