/*
 * Checks the rules for single moves on hand-laid tables: which cards a discard pile takes, how a
 * pile or a card is chosen, what a laid card does to score and counters, and how clearing and
 * passing leave the table. Tests arrange a Table, call GameState or PlayerState methods and
 * compare piles by value. Where identity matters, a CardPtr is taken before the move and compared
 * with what lies in the pile afterwards.
 */
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "game/GameState.h"

TEST(Moves, WhichCardFitsAPile) {
  struct Case {
    int height;
    int value;
    bool fits;
  };
  // Height doubles as the top value, since DiscardHeight lays 1 up to that number: a pile of 4
  // takes a 5, and an empty one takes a 1. A joker (0) fits at any height below 12.
  const Case cases[] = {
      {0, 1, true}, {1, 1, false}, {4, 5, true}, {3, 5, false}, {5, 5, false}, {0, 0, true},
      {7, 0, true}, {11, 12, true}, {11, 0, true},
      {12, 0, false},  // a full pile takes nothing until it is cleared, not even a joker
      {12, 1, false},
  };
  for (const Case& c : cases) {
    Table t;
    t.DiscardHeight(0, c.height);
    EXPECT_EQ(GameState::CanDisposeCard(*t.Make(c.value), t.gs.discardPiles[0]), c.fits)
        << "value " << c.value << " on a pile of " << c.height;
  }
}

TEST(Moves, NextValueForAPile) {
  Table t;
  // A full pile answers 1, just as an empty one does, although CanDisposeCard refuses that 1 until
  // the pile has been cleared.
  for (const auto& [height, next] : std::vector<std::pair<int, int>>{{0, 1}, {5, 6}, {11, 12}, {12, 1}}) {
    t.DiscardHeight(0, height);
    EXPECT_EQ(GameState::GetNextCardValueForDisposePile(t.gs.discardPiles[0]), next) << height;
  }
}

TEST(Moves, AJokerTakesTheValueItStandsFor) {
  Table t;
  t.DiscardHeight(2, 7);
  t.Hand(0, {0});
  // The pointer is kept because the hand loses the card when it is laid; the same object then
  // shows its new value on the pile.
  const CardPtr joker = t.P(0).handCards[0];
  EXPECT_TRUE(t.gs.TryDisposeCard(joker, t.gs.discardPiles[2]));
  EXPECT_EQ(joker->value, 8);
  EXPECT_TRUE(joker->jocker);
  EXPECT_EQ(joker->Text(), "8");
  EXPECT_TRUE(t.P(0).handCards.empty());
  EXPECT_EQ(t.gs.discardPiles[2].back(), joker);
}

TEST(Moves, PointsGrowWithEachCardAndMoreForStockCards) {
  // A hand card, two stock cards, a help pile card: 1 + 12 + 23 + 4 = 40.
  Table t;
  t.Hand(0, {1});
  t.Stock(0, {9, 3, 2});
  t.Help(0, 1, {4});
  PlayerState& p = t.P(0);
  const CardPtr help = p.helpPiles[1].back();
  struct Step {
    CardPtr card;
    // The figures are the card's place in the row, plus ten for each stock card laid so far when
    // the card itself comes from the stock pile: 1, then 2 + 10, then 3 + 20, then 4.
    int delta, score;
  };
  const CardPtr hand = p.handCards[0];
  // Stock piles are listed bottom to top, so index 2 is the exposed 2 and index 1 the 3 beneath
  // it. Both are picked up now because the indexes stop being valid as the pile shrinks.
  const CardPtr stockTwo = p.stockPile[2];
  const CardPtr stockThree = p.stockPile[1];
  for (const Step& s : {Step{hand, 1, 1}, Step{stockTwo, 12, 13}, Step{stockThree, 23, 36}, Step{help, 4, 40}}) {
    ASSERT_TRUE(t.gs.TryDisposeCard(s.card));
    EXPECT_EQ(p.deltaScore, s.delta);
    EXPECT_EQ(p.score, s.score);
  }
  EXPECT_EQ(p.movesInRow, 4);
  EXPECT_EQ(p.movesFromStock, 2);
  EXPECT_EQ(t.Values(p.stockPile), (std::vector<int>{9}));
  EXPECT_TRUE(p.helpPiles[1].empty());
  EXPECT_EQ(t.Values(t.gs.discardPiles[0]), (std::vector<int>{1, 2, 3, 4}));

  // A stock card as the very first move scores 1 for its place and 10 for its source.
  Table first;
  first.Stock(0, {1});
  ASSERT_TRUE(first.gs.TryDisposeCard(first.P(0).stockPile[0]));
  EXPECT_EQ(first.P(0).score, 11);
}

TEST(Moves, ACardThatDoesNotFitChangesNothing) {
  Table t;
  t.DiscardHeight(0, 3);
  t.Hand(0, {6});
  // Both forms are tried: one with a named pile and one that searches. The search fails too,
  // because pile 0 wants a 4 and the three empty piles want a 1.
  EXPECT_FALSE(t.gs.TryDisposeCard(t.P(0).handCards[0], t.gs.discardPiles[0]));
  EXPECT_FALSE(t.gs.TryDisposeCard(t.P(0).handCards[0]));
  EXPECT_EQ(t.P(0).handCards.size(), 1u);
  EXPECT_EQ(t.P(0).score, 0);
  EXPECT_EQ(t.P(0).movesInRow, 0);
}

TEST(Moves, TryDisposeCardTakesTheFirstPileThatFits) {
  Table t;
  t.DiscardHeight(0, 2);
  t.DiscardHeight(1, 4);
  t.DiscardHeight(3, 4);
  t.Hand(0, {5});
  EXPECT_TRUE(t.gs.TryDisposeCard(t.P(0).handCards[0]));
  // Piles 1 and 3 both wait for a 5 and the lower index gets it, the opposite of the tie rule in
  // NearestPile. The -1 marks the pile that is still empty.
  EXPECT_EQ(t.Tops(t.gs.discardPiles), (std::vector<int>{2, 5, -1, 4}));
}

TEST(Moves, NearestPile) {
  struct Case {
    std::vector<int> heights;
    int value;
    size_t expected;
  };
  // Distance is the number of cards missing before the value fits, counted round twelve. In the
  // last row an 8 is 7, 1, 9 and 4 cards away from the four piles, so pile 1 wins.
  const Case cases[] = {
      {{3, 5, 0, 5}, 6, 3},   // distance 0 twice: the later wins
      {{4, 9, 12, 2}, 1, 2},  // a full pile is distance 0 from a 1
      {{1, 1, 1, 1}, 1, 3},   // all at 11
      {{0, 6, 10, 3}, 8, 1},
  };
  for (const Case& c : cases) {
    Table t;
    for (size_t k = 0; k < 4; ++k) t.DiscardHeight(k, c.heights[k]);
    const CardList& pile = t.gs.FindNearstDisposePile(*t.Make(c.value));
    // Addresses are compared because piles of equal height hold equal values; only the address
    // tells which of them was returned.
    EXPECT_EQ(&pile, &t.gs.discardPiles[c.expected]) << "value " << c.value;
  }

  // A joker goes to a pile drawn at random: over many draws each pile comes up.
  Table t;
  std::vector<int> seen(4, 0);
  const CardPtr joker = t.Make(0);
  // The result is a reference into discardPiles, so subtracting the address of the first pile
  // gives its index. An even spread would be 50 hits a pile, which leaves the bound of 20 plenty
  // of room.
  for (int i = 0; i < 200; ++i) ++seen[static_cast<size_t>(&t.gs.FindNearstDisposePile(*joker) - &t.gs.discardPiles[0])];
  for (int n : seen) EXPECT_GT(n, 20);
}

TEST(Moves, FindCardWithValueOrder) {
  Table t;
  t.Hand(0, {3, 0, 9, 0});
  t.Help(0, 0, {7});
  t.Help(0, 2, {0});
  PlayerState& p = t.P(0);
  // The cases in this test show the search order: an exact card in the hand, an exact help pile
  // top, a joker from the hand, then a joker on a help pile. The 7 is therefore found on the help
  // pile although the hand holds jokers.
  EXPECT_EQ(p.FindCardWithValue(7, true), p.helpPiles[0].back());
  EXPECT_EQ(p.FindCardWithValue(8, true), p.handCards[3]);  // the last hand joker
  EXPECT_EQ(p.FindCardWithValue(8, false), nullptr);
  EXPECT_EQ(p.FindCardWithValue(9, true), p.handCards[2]);

  // The new hand has no jokers, which lets the search get as far as the help pile's joker.
  t.Hand(0, {3, 7});
  EXPECT_EQ(p.FindCardWithValue(7, true), p.handCards[1]);  // an exact hand card beats a help pile top
  EXPECT_EQ(p.FindCardWithValue(5, true), p.helpPiles[2].back());  // no hand joker: the help pile's
  t.Stock(0, {5});
  EXPECT_EQ(p.FindCardWithValue(5, false), nullptr);  // the stock pile is not searched
}

TEST(Moves, CleaningFullPilesResetsJokersAndMovesCardsToUsed) {
  Table t;
  t.DiscardHeight(1, 12);
  CardPtr joker = t.Make(0);
  // A value of 6 with the joker flag still set is how a joker looks after being laid as the sixth
  // card. Clearing must put it back to 0, or it would return to play as a 6.
  joker->value = 6;
  t.gs.discardPiles[1][5] = joker;
  t.DiscardHeight(2, 11);
  t.gs.usedCards = t.Cards({4});
  const CardList cleared = t.gs.CleanFullDiscardPiles();
  ASSERT_EQ(cleared.size(), 12u);
  EXPECT_EQ(cleared[5], joker);
  EXPECT_EQ(joker->Text(), "J");
  EXPECT_TRUE(t.gs.discardPiles[1].empty());
  EXPECT_EQ(t.gs.discardPiles[2].size(), 11u);
  EXPECT_EQ(t.Values(t.gs.usedCards), (std::vector<int>{4, 1, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11, 12}));

  // A second call finds only the pile of eleven and moves nothing, so the used cards stay at 1 +
  // 12 = 13.
  EXPECT_TRUE(t.gs.CleanFullDiscardPiles().empty());
  EXPECT_EQ(t.gs.usedCards.size(), 13u);
}

TEST(Moves, PassingTheTurnWrapsAndResetsCounters) {
  Table t(3);
  std::vector<int> order;
  // Four passes among three players go once round and one further, so each seat has its counters
  // filled and reset at least once.
  for (int i = 0; i < 4; ++i) {
    t.gs.CurrentPlayer().movesInRow = 3;
    t.gs.CurrentPlayer().deltaScore = 5;
    t.gs.CurrentPlayer().movesFromStock = 1;
    t.gs.SelectNextPlayer();
    order.push_back(t.gs.playerOnTurn);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
  for (const PlayerState& p : t.gs.players) {
    EXPECT_EQ(p.movesInRow, 0);
    EXPECT_EQ(p.deltaScore, 0);
    EXPECT_EQ(p.movesFromStock, 0);
  }
  // Plain wrapping would give (7 + 1) % 3 = 2; the expected 0 shows that an invalid seat starts
  // again from the first player.
  t.gs.playerOnTurn = 7;  // a place that holds no player
  t.gs.SelectNextPlayer();
  EXPECT_EQ(t.gs.playerOnTurn, 0);
}

TEST(Moves, WinnerIsTheLowestSeatWithAnEmptyStockPile) {
  Table t(3);
  t.Stock(0, {1});
  t.Stock(1, {1});
  t.Stock(2, {1});
  EXPECT_EQ(t.gs.WinnerPlayerIndex(), -1);
  // The higher seat is emptied first, so the answer 1 depends on seating and not on who finished
  // earlier.
  t.P(2).stockPile.clear();
  t.P(1).stockPile.clear();
  EXPECT_EQ(t.gs.WinnerPlayerIndex(), 1);
}

TEST(Moves, MoveCardAndRemoveTopCardIfHasValue) {
  Table t;
  t.Hand(0, {4, 9});
  const CardPtr nine = t.P(0).handCards[1];
  // MoveCard takes the card out of the hand as well as adding it to the target, and leaves the
  // score alone, unlike TryDisposeCard.
  t.gs.MoveCard(nine, t.P(0).helpPiles[3]);
  EXPECT_EQ(t.Values(t.P(0).handCards), (std::vector<int>{4}));
  EXPECT_EQ(t.P(0).helpPiles[3].back(), nine);
  EXPECT_EQ(t.P(0).score, 0);

  CardList pile = t.Cards({2, 5});
  // Only the top is looked at: the 2 lies under the 5, so nothing is removed and the result is
  // null.
  EXPECT_EQ(GameState::RemoveTopCardIfHasValue(pile, 2), nullptr);
  EXPECT_EQ(pile.size(), 2u);
  EXPECT_EQ(GameState::RemoveTopCardIfHasValue(pile, 5)->value, 5);
  EXPECT_EQ(pile.size(), 1u);
  CardList empty;
  EXPECT_EQ(GameState::RemoveTopCardIfHasValue(empty, 1), nullptr);
}

TEST(Moves, RemoveCardGoesByIdThroughEveryPileOfThePlayer) {
  Table t;
  t.Stock(0, {3});
  t.Hand(0, {5});
  PlayerState& p = t.P(0);
  // The value differs from the hand card's on purpose; a match on the id alone has to be enough.
  const Card sameIdOtherValue{p.handCards[0]->id, 11, false};
  p.RemoveCard(sameIdOtherValue);
  EXPECT_TRUE(p.handCards.empty());
  EXPECT_EQ(p.stockPile.size(), 1u);
}
