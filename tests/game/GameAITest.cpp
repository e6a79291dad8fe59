#include <gtest/gtest.h>

#include "TableFixture.h"
#include "game/GameAI.h"
#include "game/GameRuleError.h"
#include "game/TurnLoop.h"

namespace {
// Seat 1, a computer player, is on turn; the human player (seat 0) has a stock pile topped by humanTop.
struct AiTable : Table {
  explicit AiTable(int humanTop = 11) : Table(2) {
    GameAI::Seed(8);
    gs.playerOnTurn = 1;
    Stock(0, {5, humanTop});
    gs.cardStock = Cards({12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
  }
  PlayerState& Ai() { return P(1); }
};

// Plays a turn through the game's turn loop; returns the steps made.
int PlayTurn(GameState& gs, int limit = 1000) {
  int steps = 0;
  TurnLoop::PlayTurn(gs, [&](TurnLoop::Event e) {
    if (TurnLoop::IsStep(e)) ++steps;
    return steps < limit;
  });
  return steps;
}
}  // namespace

TEST(GameAI, AJokerOnTheStockPileGoesOnTheFirstDiscardPile) {
  AiTable t;
  t.DiscardHeight(0, 4);
  t.Stock(1, {7, 0});
  t.Hand(1, {11, 11, 11, 11, 11});
  GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {});
  ASSERT_TRUE(turn.Advance());  // a full hand: no refill, the first advance already lays a card
  EXPECT_EQ(t.Values(t.gs.discardPiles[0]), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(t.gs.discardPiles[0].back()->jocker);
  EXPECT_EQ(t.gs.version, 1);
}

TEST(GameAI, PrimaryMoveBuildsTheNearestPileTowardsTheStockCard) {
  AiTable t;
  t.DiscardHeight(0, 2);
  t.DiscardHeight(1, 6);
  t.DiscardHeight(2, 6);
  t.Stock(1, {3, 8});
  t.Hand(1, {7, 11, 11, 11, 11});
  GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {});
  ASSERT_TRUE(turn.Advance());
  EXPECT_EQ(t.Tops(t.gs.discardPiles), (std::vector<int>{2, 6, 7, -1}));  // the later of two equal piles
  ASSERT_TRUE(turn.Advance());
  EXPECT_EQ(t.Tops(t.gs.discardPiles), (std::vector<int>{2, 6, 8, -1}));
  EXPECT_EQ(t.Values(t.Ai().stockPile), (std::vector<int>{3}));
}

TEST(GameAI, SecondaryMoveDoesNotHelpTheNextOpponent) {
  // Primary fails (no 9, no joker); the 4 would bring the human player's 6 within one card.
  AiTable t(6);
  t.DiscardHeight(0, 3);
  for (size_t k = 1; k < 4; ++k) t.DiscardHeight(k, 8);
  t.Stock(1, {2, 10});
  t.Hand(1, {4, 11, 11, 11, 11});
  GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {});
  ASSERT_TRUE(turn.Advance());  // the closing move
  EXPECT_EQ(t.Tops(t.gs.discardPiles), (std::vector<int>{3, 8, 8, 8}));
  EXPECT_EQ(t.Ai().handCards.size(), 4u);
  EXPECT_EQ(t.Ai().helpPiles[3].size(), 1u);  // the last empty help pile
  EXPECT_FALSE(turn.Advance());
  EXPECT_FALSE(turn.Advance());

  // With the human player's stock top far away, the same 4 is laid.
  AiTable far(10);
  far.DiscardHeight(0, 3);
  for (size_t k = 1; k < 4; ++k) far.DiscardHeight(k, 8);
  far.Stock(1, {2, 10});
  far.Hand(1, {4, 11, 11, 11, 11});
  EXPECT_TRUE(GameAI::ComputeSecondaryMove(far.gs));
  EXPECT_EQ(far.Tops(far.gs.discardPiles), (std::vector<int>{4, 8, 8, 8}));
}

TEST(GameAI, SecondaryMoveRulesForOpponents) {
  AiTable t;
  t.DiscardHeight(0, 3);
  t.Hand(1, {0, 4});
  t.Stock(1, {9});
  EXPECT_FALSE(GameAI::TryToDisposeSecondaryCard(nullptr, t.gs));
  EXPECT_FALSE(GameAI::TryToDisposeSecondaryCard(t.Ai().handCards[0], t.gs));  // jokers wait for the primary move

  t.Stock(0, {0});  // an opponent whose stock top is a joker is skipped; no one else decides
  EXPECT_FALSE(GameAI::TryToDisposeSecondaryCard(t.Ai().handCards[1], t.gs));
  t.P(0).stockPile.clear();  // an opponent with an empty stock pile stops the search
  EXPECT_FALSE(GameAI::TryToDisposeSecondaryCard(t.Ai().handCards[1], t.gs));
  t.Ai().stockPile.clear();  // no secondary moves once the own stock pile is empty
  t.Stock(0, {10});
  EXPECT_FALSE(GameAI::ComputeSecondaryMove(t.gs));
}

TEST(GameAI, ClosingMovePrefersAHelpPileOfTheSameValue) {
  AiTable t;
  t.Hand(1, {3, 0, 9});
  t.Help(1, 0, {9});
  t.Help(1, 3, {5});
  GameAI::MoveHandCardToHelpPile(t.gs);
  EXPECT_EQ(t.Values(t.Ai().helpPiles[0]), (std::vector<int>{9, 9}));
  EXPECT_EQ(t.Values(t.Ai().handCards), (std::vector<int>{3, 0}));

  AiTable jokers;
  jokers.Hand(1, {3, 0});
  jokers.Help(1, 2, {0});
  GameAI::MoveHandCardToHelpPile(jokers.gs);
  EXPECT_EQ(jokers.Values(jokers.Ai().helpPiles[2]), (std::vector<int>{0, 0}));
}

TEST(GameAI, ClosingMoveWithoutAMatchUsesTheLastEmptyHelpPileOrARandomOne) {
  for (uint64_t seed = 0; seed < 20; ++seed) {
    AiTable t;
    GameAI::Seed(seed);
    t.Hand(1, {1, 2, 3});
    t.Help(1, 0, {5});
    t.Help(1, 2, {7});
    GameAI::MoveHandCardToHelpPile(t.gs);
    EXPECT_EQ(t.Ai().handCards.size(), 2u);
    EXPECT_EQ(t.Ai().helpPiles[3].size(), 1u);
    EXPECT_TRUE(t.Ai().helpPiles[1].empty());
  }
  std::vector<int> landed(4, 0);
  for (uint64_t seed = 0; seed < 200; ++seed) {
    AiTable t;
    GameAI::Seed(seed);
    t.Hand(1, {1, 2});
    for (size_t h = 0; h < 4; ++h) t.Help(1, h, {6});
    GameAI::MoveHandCardToHelpPile(t.gs);
    for (size_t h = 0; h < 4; ++h) landed[h] += static_cast<int>(t.Ai().helpPiles[h].size()) - 1;
  }
  for (int n : landed) EXPECT_GT(n, 20);
}

TEST(GameAI, AnEmptyHandRefillsInAStepOfItsOwn) {
  AiTable t;
  t.Stock(1, {9, 6});
  t.Hand(1, {1, 2, 3, 4, 5});
  GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {});
  for (int v = 1; v <= 5; ++v) {
    ASSERT_TRUE(turn.Advance());
    EXPECT_EQ(t.gs.discardPiles[3].back()->value, v);  // all piles equally far from 6: the last one
  }
  EXPECT_TRUE(t.Ai().handCards.empty());
  ASSERT_TRUE(turn.Advance());
  EXPECT_EQ(t.Ai().handCards.size(), 5u);
  EXPECT_EQ(t.gs.discardPiles[3].size(), 5u);
  ASSERT_TRUE(turn.Advance());
  EXPECT_EQ(t.gs.discardPiles[3].back()->value, 6);
  EXPECT_EQ(t.gs.version, 7);
}

TEST(GameAI, TheTurnStopsOnceAStockPileIsEmpty) {
  AiTable t;
  t.Stock(1, {1});
  t.Hand(1, {11, 11, 11, 11, 11});
  GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {});
  ASSERT_TRUE(turn.Advance());
  EXPECT_TRUE(t.Ai().stockPile.empty());
  EXPECT_FALSE(turn.Advance());
  EXPECT_EQ(t.Ai().handCards.size(), 5u);  // no closing card
}

TEST(GameAI, TheStepBudgetEndsATurnThatWouldNotEnd) {
  // Jokers without end and a stock pile of twelves: every step can lay a card.
  for (const int handJokers : {5, 4}) {
    AiTable t;
    CardList twelves;
    for (int i = 0; i < 300; ++i) twelves.push_back(t.Make(12));
    t.Ai().stockPile = twelves;
    t.Ai().handCards.clear();
    for (int i = 0; i < handJokers; ++i) t.Ai().handCards.push_back(t.Make(0));
    t.gs.cardStock.clear();
    for (int i = 0; i < 600; ++i) t.gs.cardStock.push_back(t.Make(0));
    // The opening refill is a step of its own; after it at most 99 steps follow.
    EXPECT_EQ(PlayTurn(t.gs), handJokers == 5 ? 99 : 100);
  }
}

TEST(GameAI, AFullPileLeftStandingIsAnInconsistentTable) {
  // Nothing may be laid on a full pile; a primary move aimed at one is the rules' "Unexpected card".
  AiTable t;
  t.DiscardHeight(0, 12);
  for (size_t k = 1; k < 4; ++k) t.DiscardHeight(k, 5);
  t.Stock(1, {3, 4});
  t.Hand(1, {1, 11, 11, 11, 11});
  EXPECT_THROW(
      {
        try {
          GameAI::ComputePrimaryMove(t.gs);
        } catch (const GameRuleError& e) {
          EXPECT_STREQ(e.what(), "Unexpected card");
          throw;
        }
      },
      GameRuleError);
  EXPECT_EQ(t.gs.discardPiles[0].size(), 12u);

  t.gs.CleanFullDiscardPiles();
  EXPECT_TRUE(GameAI::ComputePrimaryMove(t.gs));
  EXPECT_EQ(t.Values(t.gs.discardPiles[0]), (std::vector<int>{1}));
}

TEST(GameAI, ASecondaryCardIsKeptWhenItBringsTheNextOpponentTwoCardsFromTheStockTop) {
  // The 4 would go on discard pile 0 (three cards); pile 1 is the one the primary move builds and
  // nothing fits it. What the 4 leaves the human player: the distance from 4 to the stock top.
  struct Case {
    int humanTop;
    bool laid;
  };
  const Case cases[] = {{5, false}, {6, false}, {7, false}, {8, true}, {9, true}, {4, true}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("human stock top " + std::to_string(c.humanTop));
    AiTable t(c.humanTop);
    t.DiscardHeight(0, 3);
    t.DiscardHeight(1, 9);
    t.Stock(1, {2, 11});
    t.Hand(1, {4, 12, 12, 12, 12});
    GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {});
    ASSERT_TRUE(turn.Advance());
    EXPECT_EQ(t.gs.discardPiles[0].size(), c.laid ? 4u : 3u);
  }
}

TEST(GameAI, AClosingMoveWithItsOwnDiceLeavesTheOpponentsGeneratorAsItWas) {
  // Nothing fits anywhere and no help pile matches a hand card: the dice pick card and pile.
  const auto close = [](uint64_t seed) {
    AiTable t;
    t.Stock(1, {2, 10});
    t.Hand(1, {3, 5, 7, 9, 11});
    for (CardList& pile : t.Ai().helpPiles) pile = t.Cards({2});
    RandomGenerator dice(seed);
    GameAI::TurnSteps turn = GameAI::MakeTurn(t.gs, {}, dice);
    EXPECT_EQ(turn.Next(), GameAI::Step::Closed);
    EXPECT_EQ(GameAI::Rnd().Next(0, 1 << 30), RandomGenerator(8).Next(0, 1 << 30)) << "the opponent's own dice untouched";
    std::vector<int> piles;
    for (const CardList& pile : t.Ai().helpPiles) piles.push_back(static_cast<int>(pile.size()) * 100 + pile.back()->value);
    return piles;
  };
  EXPECT_EQ(close(5), close(5)) << "the same dice, the same closing move";
}
