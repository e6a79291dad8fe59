#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Card.h"
#include "PlayerState.h"
#include "RandomGenerator.h"

// The whole table of one game: a plain record, and the rules as operations on it.
// Errors in the rules mean an inconsistent state and are thrown as GameRuleError.
class GameState {
 public:
  static constexpr int HAND_SIZE = 5;
  static constexpr int FULL_PILE = 12;
  static constexpr int PILE_COUNT = 4;

  int32_t pileSize = 20;
  int32_t sequence = 0;
  int32_t version = 0;

 private:
  LazyRandom _random;

 public:
  float difficulty = 0.0f;
  int32_t playerOnTurn = 0;
  std::vector<CardList> discardPiles = std::vector<CardList>(PILE_COUNT);
  CardList usedCards;
  CardList cardStock;
  std::vector<PlayerState> players;

  // Dealing and drawing.
  // A seed makes the deal and every later random choice of this state reproducible.
  static GameState GenerateNewState(int players, int pileSize, float difficulty,
                                    std::optional<uint64_t> seed = std::nullopt);
  void GenerateCardStock();
  CardPtr CreateNewCard(int32_t cardValue);
  int32_t NextId() { return sequence++; }
  void ShuffleCards(CardList& cards);
  bool FillCards(CardList& cards, int maxAmount);
  CardPtr NextCardFromStockPile();
  bool FillHandCards(PlayerState& ps, float cheatProbality);
  bool FillHandCardsForCurrentPlayer();
  void GiveJoker();
  bool IsHalfGame() const;
  RandomGenerator& Random() { return _random.Get(); }
  void SeedRandom(uint64_t seed) { _random.Seed(seed); }

  // Queries of the turn rules.
  PlayerState& CurrentPlayer() { return players.at(static_cast<size_t>(playerOnTurn)); }
  const PlayerState& CurrentPlayer() const { return players.at(static_cast<size_t>(playerOnTurn)); }
  int WinnerPlayerIndex() const;
  static CardPtr GetTopCardFromPile(const CardList& pile);
  static int GetNextCardValueForDisposePile(const CardList& disposePile);
  static bool CanDisposeCard(const Card& card, const CardList& disposePile);
  CardList& FindNearstDisposePile(const Card& card);

  // Moves and turn rules.
  // Cards are taken by value: the caller often passes an element of the very list the move changes.
  bool TryDisposeCard(CardPtr card, CardList& disposePile);
  bool TryDisposeCard(const CardPtr& card);
  void MoveCard(CardPtr card, CardList& destinationPile);
  static CardPtr RemoveTopCardIfHasValue(CardList& pile, int neededValue);
  CardList CleanFullDiscardPiles();
  void SelectNextPlayer();
};

// A copy of the table that shares no card record with gs (a plain copy shares them, and a joker's
// value changes where it lies), with a fresh random generator as a loaded state has: for the undo
// history, and for a saved game made on another thread.
GameState DeepCopy(const GameState& gs);
