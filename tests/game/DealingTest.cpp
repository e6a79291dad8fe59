/*
 * Tests how cards enter play: making and shuffling a deck, dealing a new game, drawing with
 * restocking, and refilling a hand. The sequence number is the id for the next made card, so
 * several tests read it before and after a step to tell made cards from drawn ones. Some tests
 * deal a whole game from a seed, others set up a small table with chosen cards.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TableFixture.h"
#include "game/GameState.h"
#include "game/TableInvariants.h"

namespace {
// Empty places held as null are counted too, as only the sizes are added.
size_t CardsOnTable(const GameState& gs) {
  size_t n = gs.cardStock.size() + gs.usedCards.size();
  for (const CardList& pile : gs.discardPiles) n += pile.size();
  for (const PlayerState& p : gs.players) {
    n += p.stockPile.size() + p.handCards.size();
    for (const CardList& h : p.helpPiles) n += h.size();
  }
  return n;
}
}  // namespace

TEST(Dealing, NewStateDealsStockPilesThenHandsFromTheFront) {
  struct Case {
    int players, pileSize, expectedPlayers;
  };
  // Fewer than two players are raised to two. A deck has 12 * 12 + 2 = 146 cards and each player
  // takes the stock pile and 5 hand cards, so four players with 30 take 4 * 35 = 140 and leave 6.
  for (const Case c : {Case{0, 15, 2}, Case{1, 15, 2}, Case{2, 10, 2}, Case{3, 15, 3}, Case{4, 30, 4}}) {
    GameState gs = GameState::GenerateNewState(c.players, c.pileSize, 0.5f, 11);
    ASSERT_EQ(gs.players.size(), static_cast<size_t>(c.expectedPlayers));
    EXPECT_EQ(gs.pileSize, c.pileSize);
    EXPECT_FLOAT_EQ(gs.difficulty, 0.5f);
    EXPECT_EQ(gs.playerOnTurn, 0);
    EXPECT_EQ(gs.sequence, 146);
    EXPECT_EQ(CardsOnTable(gs), 146u);
    EXPECT_EQ(gs.cardStock.size(), 146u - static_cast<size_t>(c.expectedPlayers * (c.pileSize + 5)));
    for (size_t i = 0; i < gs.players.size(); ++i) {
      const PlayerState& p = gs.players[i];
      EXPECT_EQ(p.name, "Player " + std::to_string(i));
      EXPECT_EQ(p.stockPile.size(), static_cast<size_t>(c.pileSize));
      EXPECT_EQ(p.handCards.size(), 5u);
      EXPECT_EQ(p.helpPiles.size(), 4u);
    }
    EXPECT_EQ(CheckTableInvariants(gs), std::nullopt);
  }
}

TEST(Dealing, ADeckHoldsTwelveOfEachValueAndTwoJokersWithRisingIds) {
  GameState gs;
  gs.SeedRandom(3);
  gs.GenerateCardStock();
  ASSERT_EQ(gs.cardStock.size(), 146u);
  std::map<int, int> perValue;
  std::set<int> ids;
  for (const CardPtr& c : gs.cardStock) {
    ++perValue[c->value];
    ids.insert(c->id);
    EXPECT_EQ(c->jocker, c->value == 0);
    // Ids rise with the making order: twelve rounds of 1..12, then the jokers.
    if (!c->jocker) {
      // Ids start at 0, so id 13 is the second card of the second round and has value 2. The
      // jokers come last with 144 and 145 and do not follow this rule.
      EXPECT_EQ(c->id % 12 + 1, c->value);
    }
  }
  EXPECT_EQ(perValue[0], 2);
  for (int v = 1; v <= 12; ++v) EXPECT_EQ(perValue[v], 12) << v;
  EXPECT_EQ(ids.size(), 146u);
  EXPECT_EQ(*ids.rbegin(), 145);
}

TEST(Dealing, TheSameSeedDealsTheSameGame) {
  const GameState a = GameState::GenerateNewState(4, 15, 0.5f, 99);
  const GameState b = GameState::GenerateNewState(4, 15, 0.5f, 99);
  const GameState c = GameState::GenerateNewState(4, 15, 0.5f, 100);
  // Compares the stock left after dealing in its order, which depends on the shuffle.
  auto ids = [](const GameState& gs) {
    std::vector<int> out;
    for (const CardPtr& card : gs.cardStock) out.push_back(card->id);
    return out;
  };
  EXPECT_EQ(ids(a), ids(b));
  EXPECT_NE(ids(a), ids(c));
}

TEST(Dealing, DrawingRestocksFromUsedCardsOrANewDeck) {
  // Four players with 30 cards each take 140 of 146: six draws empty the stock, the next makes a deck.
  GameState gs = GameState::GenerateNewState(4, 30, 0.5f, 5);
  ASSERT_EQ(gs.cardStock.size(), 6u);
  for (int i = 0; i < 6; ++i) gs.NextCardFromStockPile();
  ASSERT_TRUE(gs.cardStock.empty());
  const CardPtr fresh = gs.NextCardFromStockPile();
  // The new deck goes on numbering where the first one ended, so ids stay unique: 146 to 291, with
  // 292 next.
  EXPECT_GE(fresh->id, 146);
  EXPECT_EQ(gs.cardStock.size(), 145u);
  EXPECT_EQ(gs.sequence, 292);

  Table t;
  t.gs.usedCards = t.Cards({1, 2, 3, 4});
  // The ids are noted before the draw because it empties the used cards into the stock.
  const std::set<int> usedIds = {t.gs.usedCards[0]->id, t.gs.usedCards[1]->id, t.gs.usedCards[2]->id,
                                 t.gs.usedCards[3]->id};
  const CardPtr drawn = t.gs.NextCardFromStockPile();
  EXPECT_TRUE(usedIds.count(drawn->id));
  EXPECT_TRUE(t.gs.usedCards.empty());
  EXPECT_EQ(t.gs.cardStock.size(), 3u);
  EXPECT_EQ(t.gs.sequence, 4);  // no new deck was made
}

// The null place gets the first card, 7, and then 8 and 9 are appended to reach four. A list
// already at or above the amount is left as it is, and the result false says that nothing was
// added.
TEST(Dealing, FillCardsFillsEmptyPlacesAndAppendsUpToTheAmount) {
  Table t;
  t.gs.cardStock = t.Cards({7, 8, 9, 10});
  CardList cards = t.Cards({1});
  cards.push_back(nullptr);
  EXPECT_TRUE(t.gs.FillCards(cards, 4));
  EXPECT_EQ(t.Values(cards), (std::vector<int>{1, 7, 8, 9}));
  EXPECT_FALSE(t.gs.FillCards(cards, 3));
  EXPECT_EQ(t.gs.cardStock.size(), 1u);
}

TEST(Dealing, HandRefillTopsUpToFive) {
  Table t;
  t.gs.cardStock = t.Cards({1, 2, 3, 4, 5, 6, 7});
  t.Stock(0, {9});
  t.Hand(0, {11, 12});
  t.P(0).handCards.insert(t.P(0).handCards.begin() + 1, nullptr);
  EXPECT_TRUE(t.gs.FillHandCards(t.P(0), 0.0f));
  // The gap between 11 and 12 is closed rather than filled: new cards come after the held ones.
  // The second argument is the chance of a helping card, here none.
  EXPECT_EQ(t.Values(t.P(0).handCards), (std::vector<int>{11, 12, 1, 2, 3}));
  EXPECT_FALSE(t.gs.FillHandCards(t.P(0), 1.0f));
  EXPECT_EQ(t.P(0).handCards.size(), 5u);
}

// The stock top 6 lies three values above the pile at 2, but eight above those at 9. Of the needed
// 3, 4 and 5, the hand has the 3 and a help pile the 4, so the 5 is made. Its id raises the
// sequence by one.
TEST(Dealing, AHelpingCardIsTheFirstNeededValueThePlayerLacks) {
  Table t;
  t.gs.cardStock = t.Cards({12, 12, 12, 12, 12});
  t.Stock(0, {6});
  t.DiscardHeight(0, 2);  // nearest to a 6: needs 3, 4, 5
  t.DiscardHeight(1, 9);
  t.DiscardHeight(2, 9);
  t.DiscardHeight(3, 9);
  t.Hand(0, {3});
  t.Help(0, 0, {4});
  const int before = t.gs.sequence;
  EXPECT_TRUE(t.gs.FillHandCards(t.P(0), 1.0f));
  // One made card (the 5), then ordinary draws: a refill brings at most one helping card.
  EXPECT_EQ(t.Values(t.P(0).handCards), (std::vector<int>{3, 5, 12, 12, 12}));
  EXPECT_EQ(t.gs.sequence, before + 1);
}

TEST(Dealing, NoHelpingCardWhenTheStockTopAlreadyFitsOrTheStockPileIsEmpty) {
  Table t;
  // Ten cards cover both refills of five, so no new deck can raise the sequence.
  t.gs.cardStock = t.Cards({12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
  t.Stock(0, {3});
  t.DiscardHeight(0, 2);  // the 3 fits at once: the needed values are none
  const int before = t.gs.sequence;
  t.Hand(0, {});
  EXPECT_TRUE(t.gs.FillHandCards(t.P(0), 1.0f));
  EXPECT_EQ(t.Values(t.P(0).handCards), (std::vector<int>{12, 12, 12, 12, 12}));
  EXPECT_EQ(t.gs.sequence, before);

  // Without a stock pile there is no top card to help towards, so even a chance of 1 changes
  // nothing.
  t.P(1).stockPile.clear();
  EXPECT_TRUE(t.gs.FillHandCards(t.P(1), 1.0f));
  EXPECT_EQ(t.Values(t.P(1).handCards), (std::vector<int>{12, 12, 12, 12, 12}));
  EXPECT_EQ(t.gs.sequence, before);
}

TEST(Dealing, HelpingCardsFollowTheDifficultyAndOnlyTheHumanPlayer) {
  // Over many refills of an empty hand: difficulty 1 and computer seats never get a made card;
  // difficulty 0 gets at most one per refill.
  struct Case {
    float difficulty;
    int seat;
    bool expectSome;
  };
  for (const Case c : {Case{1.0f, 0, false}, Case{0.0f, 1, false}, Case{0.0f, 0, true}, Case{0.5f, 0, true}}) {
    GameState gs = GameState::GenerateNewState(2, 15, c.difficulty, 21);
    gs.playerOnTurn = c.seat;
    int made = 0;
    for (int round = 0; round < 300; ++round) {
      gs.CurrentPlayer().handCards.clear();
      const int before = gs.sequence;
      // Ordinary draws come from this stock and leave the sequence alone; made cards raise it.
      gs.cardStock = CardList(5, nullptr);
      for (CardPtr& card : gs.cardStock) card = MakeCard(-1, 7, false);
      gs.FillHandCardsForCurrentPlayer();
      const int madeNow = gs.sequence - before;
      EXPECT_LE(madeNow, 1);
      made += madeNow;
    }
    EXPECT_EQ(made > 0, c.expectSome) << "difficulty " << c.difficulty << ", seat " << c.seat;
  }
}

TEST(Dealing, GiveJokerAndHalfGame) {
  Table t(3);
  t.Hand(0, {1, 2, 3, 4, 5});
  // The joker goes to player 0 although it is the turn of player 2, and it may lift the hand above
  // five cards.
  t.gs.playerOnTurn = 2;
  t.gs.GiveJoker();
  ASSERT_EQ(t.P(0).handCards.size(), 6u);
  EXPECT_TRUE(t.P(0).handCards.back()->jocker);
  EXPECT_EQ(t.P(0).handCards.back()->value, 0);

  t.gs.pileSize = 15;
  t.P(0).stockPile = t.Cards({1, 1, 1, 1, 1, 1, 1, 1});
  t.P(1).stockPile = t.Cards({1, 1, 1, 1, 1, 1, 1});
  t.P(2).stockPile = t.Cards({1, 1, 1, 1, 1, 1, 1, 1, 1});
  // 15 / 2 is cut to 7, so a pile of 7 is not yet below it and one of 6 is. A single player below
  // half is enough, as the others still hold 8 and 9.
  EXPECT_FALSE(t.gs.IsHalfGame());  // 7 is not below 15 / 2
  t.P(1).stockPile.pop_back();
  EXPECT_TRUE(t.gs.IsHalfGame());
}

TEST(Dealing, ACopiedStateDoesNotReplayTheOriginalsGenerator) {
  GameState a;
  a.SeedRandom(4);
  GameState copy = a;  // a fresh generator from the platform source
  std::vector<int> fromA, fromCopy;
  for (int i = 0; i < 4; ++i) {
    fromA.push_back(a.Random().Next(0, 1 << 30));
    fromCopy.push_back(copy.Random().Next(0, 1 << 30));
  }
  EXPECT_NE(fromA, fromCopy);
  // A third state with the same seed repeats the numbers of the first, so drawing from the copy in
  // between did not disturb the original's generator.
  GameState replay;
  replay.SeedRandom(4);
  for (int v : fromA) EXPECT_EQ(replay.Random().Next(0, 1 << 30), v);
}
