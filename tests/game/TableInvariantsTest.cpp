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
  };
  for (const Case& c : cases) {
    Table t;
    t.Hand(0, {4, 5});
    t.Stock(0, {6});
    t.DiscardHeight(0, 3);
    const std::vector<int32_t> scores{0, 0};
    ASSERT_EQ(CheckTableInvariants(t.gs, &scores), std::nullopt);
    c.breakIt(t);
    const auto failure = CheckTableInvariants(t.gs, &scores);
    ASSERT_TRUE(failure.has_value()) << c.what;
    EXPECT_NE(failure->find(c.expected), std::string::npos) << c.what << ": " << *failure;
  }
}
