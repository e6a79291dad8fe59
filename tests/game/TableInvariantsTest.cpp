/*
 * Tests CheckTableInvariants from both sides: a sound table spoiled in one way must give a message
 * naming that break, and unusual tables that play can produce must give none. Each case carries a
 * function that alters a freshly built Table, so no case can affect the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TableFixture.h"
#include "game/TableInvariants.h"

TEST(TableInvariants, EachBrokenTableIsNamed) {
  struct Case {
    const char* what;
    std::function<void(Table&)> breakIt;
    const char* expected;  // a piece of the message
  };
  // The two hand limits differ. Seat 0 is held to five ordinary cards with jokers not counted,
  // whereas a computer hand may hold five cards of any kind, so 1 to 5 plus a joker already breaks
  // it.
  const Case cases[] = {
      {"a card in two lists", [](Table& t) { t.P(1).handCards.push_back(t.P(0).handCards[0]); }, "lies in two lists"},
      {"a pile out of order", [](Table& t) { t.gs.discardPiles[2] = t.Cards({1, 3}); }, "discard pile 2 holds"},
      {"thirteen on a pile", [](Table& t) { t.DiscardHeight(1, 12); t.gs.discardPiles[1].push_back(t.Make(0)); }, "13 cards"},
      {"a joker keeping a value", [](Table& t) { t.P(0).handCards[0]->jocker = true; }, "joker that keeps a value"},
      {"three discard piles", [](Table& t) { t.gs.discardPiles.pop_back(); }, "3 discard piles"},
      {"five help piles", [](Table& t) { t.P(1).helpPiles.emplace_back(); }, "5 help piles"},
      {"an empty place", [](Table& t) { t.P(0).stockPile.push_back(nullptr); }, "empty place"},
      {"no player on turn", [](Table& t) { t.gs.playerOnTurn = 2; }, "names no player"},
      {"a made-up id", [](Table& t) { t.gs.usedCards.push_back(MakeCard(999, 4, false)); }, "never gave out"},
      {"a falling score", [](Table& t) { t.P(1).score = -1; }, "score fell"},
      {"six ordinary cards in the human hand", [](Table& t) { t.Hand(0, {1, 2, 3, 4, 5, 6}); }, "6 ordinary cards"},
      {"forty cards in a hand", [](Table& t) {
         // The hand starts with the 4 and the 5 dealt below, so 38 more make 40.
         for (int i = 0; i < 38; ++i) t.P(0).handCards.push_back(t.Make(7));
       }, "40 ordinary"},
      {"a sixth card in a computer hand", [](Table& t) { t.Hand(1, {1, 2, 3, 4, 5, 0}); }, "player 1's hand holds 6 cards"},
      {"an ordinary card of value 0", [](Table& t) { t.P(0).handCards[1]->value = 0; }, "no ordinary value"},
      {"a negative pile size", [](Table& t) { t.gs.pileSize = -1; }, "pileSize is -1"},
      {"a negative sequence", [](Table& t) { t.gs.sequence = -5; }, "sequence is -5"},
  };
  for (const Case& c : cases) {
    Table t;
    t.Hand(0, {4, 5});
    t.Stock(0, {6});
    t.DiscardHeight(0, 3);
    // These are the scores from before the change, one for each player; a score of -1 counts as
    // fallen only in comparison with them.
    const std::vector<int32_t> scores{0, 0};
    // The untouched table has to pass first, otherwise a message could come from the arrangement
    // and not from the break.
    ASSERT_EQ(CheckTableInvariants(t.gs, &scores), std::nullopt);
    c.breakIt(t);
    const auto failure = CheckTableInvariants(t.gs, &scores);
    // This must stop the test, because the next line reads the optional's content. The check on
    // the wording only records a failure, so the remaining cases still run.
    ASSERT_TRUE(failure.has_value()) << c.what;
    EXPECT_NE(failure->find(c.expected), std::string::npos) << c.what << ": " << *failure;
  }
}

// What play leaves on a table: reward jokers beyond five hand cards, jokers standing for their
// places, a full pile waiting to be cleared, a stock pile emptied by the winner.
TEST(TableInvariants, AcceptsWhatPlayLeaves) {
  const struct {
    const char* what;
    std::function<void(Table&)> arrange;
  } cases[] = {
      {"five cards and three reward jokers", [](Table& t) { t.Hand(0, {1, 2, 3, 4, 5, 0, 0, 0}); }},
      {"a hand of jokers only", [](Table& t) { t.Hand(0, {0, 0, 0, 0, 0, 0, 0}); }},
      {"jokers on a discard pile",
       [](Table& t) {
         // The flagged cards keep the values 1 and 5 of their places. A joker with a value is
         // accepted on a discard pile, while the same card in a hand is an error in the test
         // above.
         t.DiscardHeight(2, 5);
         t.gs.discardPiles[2][0]->jocker = true;
         t.gs.discardPiles[2][4]->jocker = true;
       }},
      {"a full discard pile", [](Table& t) { t.DiscardHeight(1, 12); }},
      {"an empty stock pile", [](Table& t) { t.P(1).stockPile.clear(); }},
      {"empty hands", [](Table& t) { t.P(0).handCards.clear(); }},
  };
  for (const auto& c : cases) {
    Table t;
    t.Hand(0, {4, 5});
    t.Stock(0, {6});
    // Seat 1 gets a stock card so that the case emptying its pile really changes something.
    t.Stock(1, {8});
    c.arrange(t);
    // No earlier scores are passed here, so the table is judged by itself.
    EXPECT_EQ(CheckTableInvariants(t.gs), std::nullopt) << c.what;
  }
}
