/*
 * Plays single turns and short games and compares the events that TurnLoop reports, in order, with
 * the expected ones, along with the table left behind. A test either drains a loop step by step
 * through Events or lets PlayTurn run a whole turn with an optional callback. Tables are built
 * card by card where a rule is probed and dealt from a seed where only the course of play matters.
 * The golden tests turn the state and the trace into text and compare it with stored files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "game/GameAI.h"
#include "game/StateJson.h"
#include "game/TurnLoop.h"

namespace {
using Event = TurnLoop::Event;

// Next is called until it returns an empty optional, so the result is all that is left of the
// turn. The loop is used up afterwards, and the caller inspects the table through the state the
// loop worked on.
std::vector<Event> Events(TurnLoop& loop) {
  std::vector<Event> events;
  while (const auto e = loop.Next()) events.push_back(*e);
  return events;
}

// A checked-in expectation; CARDGAME_UPDATE_GOLDEN=1 writes the actual text instead.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name;
  // Only the presence of the variable counts, so any value switches to writing. Nothing is
  // compared in that mode.
  if (std::getenv("CARDGAME_UPDATE_GOLDEN")) {
    std::ofstream(path) << actual << "\n";
    return;
  }
  std::ifstream in(path);
  // ASSERT leaves only this function, which has to return void for it; the calling test runs on.
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream text;
  text << in.rdbuf();
  std::string expected = text.str();
  // Writing adds one line break, so exactly one is taken off again: "abc" is stored as "abc\n" and
  // compared as "abc". A break that belongs to the text itself survives.
  if (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(actual, expected) << "the deal or the play changed; if on purpose, run with CARDGAME_UPDATE_GOLDEN=1";
}
}  // namespace

TEST(TurnLoop, ClearsBeforeTheFirstStepAndAfterEachThenPasses) {
  Table t(2, 3);
  GameAI::Seed(3);
  t.gs.playerOnTurn = 1;
  t.DiscardHeight(0, 12);  // left full by the turn before
  // Ten cards lie here, so the 11 from the hand fits next, and after it the 12 from the stock.
  t.DiscardHeight(1, 10);
  t.Stock(0, {5, 9});
  // The last number is the top card. Once the 12 is gone the 8 remains and fits nowhere, so the
  // stock is not emptied and the turn ends with a pass instead of a win.
  t.Stock(1, {8, 12});
  t.Hand(1, {11, 7, 7, 7, 7});
  t.gs.cardStock = t.Cards({3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
  TurnLoop loop(t.gs);
  // 12 cleared, 11 then the stock's 12 complete pile 1, which is cleared, then the closing card.
  EXPECT_EQ(Events(loop), (std::vector<Event>{Event::Cleared, Event::Laid, Event::Laid, Event::Cleared,
                                              Event::Closed, Event::Passed}));
  EXPECT_EQ(t.gs.playerOnTurn, 0);
  EXPECT_TRUE(t.gs.discardPiles[1].empty());
  // A finished turn stays finished: asking again yields nothing and does not begin the next
  // player's turn.
  EXPECT_FALSE(loop.Next().has_value());
}

TEST(TurnLoop, AWinStopsTheTurnWithoutPassingAndTheCallerMayPassItself) {
  struct Case {
    const char* name;
    bool passTurn;
    std::initializer_list<int> stock;
    std::vector<Event> events;
    // After a win player 1 stays on turn even though passTurn is true.
    int onTurnAfter;
  };
  const Case cases[] = {
      {"the last stock card wins", true, {1}, {Event::Laid, Event::Won}, 1},
      {"no pass asked for", false, {5}, {Event::Closed}, 1},
      {"a pass", true, {5}, {Event::Closed, Event::Passed}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t(2, 4);
    GameAI::Seed(4);
    t.gs.playerOnTurn = 1;
    t.Stock(0, {9, 9});
    t.P(1).stockPile = t.Cards(c.stock);
    // Tens fit on none of the piles here, so apart from the stock's top card only the closing card
    // can be played.
    t.Hand(1, {10, 10, 10, 10, 10});
    TurnLoop loop(t.gs, {}, c.passTurn);
    EXPECT_EQ(Events(loop), c.events);
    EXPECT_EQ(t.gs.playerOnTurn, c.onTurnAfter);
  }
}

TEST(TurnLoop, FourPlayersTakeTheirTurnsInSeatingOrder) {
  GameState gs = GameState::GenerateNewState(4, 10, 0.5f, 11);
  GameAI::Seed(11);
  std::vector<int> order;
  for (int turn = 0; turn < 9; ++turn) {
    order.push_back(gs.playerOnTurn);
    // PlayTurn returns the event that ended the turn. Anything but a pass aborts the test, because
    // the seating order means nothing after that.
    ASSERT_EQ(TurnLoop::PlayTurn(gs), Event::Passed);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
}

TEST(TurnLoop, AnObserverStopsTheTurn) {
  GameState gs = GameState::GenerateNewState(2, 10, 0.5f, 12);
  int seen = 0;
  // The callback returns true for the first event (1 < 2) and false for the second, which stops
  // the turn there. An interrupted turn has no final event, so the optional is empty.
  EXPECT_FALSE(TurnLoop::PlayTurn(gs, [&](Event) { return ++seen < 2; }).has_value());
  EXPECT_EQ(seen, 2);
}

TEST(Golden, ASeedDealsTheCheckedInTable) {
  ExpectGolden("deal_2p_seed2024.json", ToJson(GameState::GenerateNewState(2, 5, 0.5f, 2024)));
}

TEST(Golden, ASeedPlaysTheCheckedInShortGame) {
  GameState gs = GameState::GenerateNewState(2, 3, 0.5f, 77);
  // The deal and the computer's choices are seeded separately; the stored game repeats only if
  // both are fixed.
  GameAI::Seed(77);
  std::string trace;
  std::optional<Event> end;
  // The limit of 400 turns makes a game that never ends fail at the assertion below instead of
  // hanging. An empty end differs from Won, so the first turn is always played.
  for (int turn = 0; turn < 400 && end != Event::Won; ++turn) {
    trace += std::to_string(gs.playerOnTurn) + ":";
    end = TurnLoop::PlayTurn(gs, [&](Event e) {
      trace += std::string(" ") + TurnLoop::Name(e);
      return true;
    });
    trace += "\n";
  }
  ASSERT_EQ(end, Event::Won);
  ExpectGolden("short_game_2p_seed77.txt", trace + ToJson(gs));
}

TEST(TurnLoop, TheHumanPlayersMoveGoesThroughTheSameRules) {
  using Kind = PlayerMove::Kind;
  struct Case {
    const char* name;
    std::initializer_list<int> stock, hand;
    char from;  // 'h' the first hand card, 's' the stock's top, 'p' help pile 0's top, 'x' the opponent's hand
    Kind kind;
    // Counts among the discard piles for Kind::Discard and among the player's help piles for
    // Kind::Help.
    size_t pile;
    std::vector<Event> events;
    const char* shown;  // the key the player reads on a refusal
  };
  const Case cases[] = {
      {"a stock card that fits", {9, 4}, {7, 7}, 's', Kind::Discard, 0, {Event::Laid}, ""},
      {"a help pile's top that fits", {9, 9}, {7, 7}, 'p', Kind::Discard, 0, {Event::Laid}, ""},
      {"the hand's last card: the hand is filled up with it", {9, 9}, {4}, 'h', Kind::Discard, 0, {Event::Laid}, ""},
      {"a card that completes a pile, which is cleared", {9, 9}, {12, 7}, 'h', Kind::Discard, 1, {Event::Laid, Event::Cleared}, ""},
      {"the last stock card wins, the pile it completed still full", {12}, {7}, 's', Kind::Discard, 1, {Event::Laid, Event::Won}, ""},
      {"a card that does not fit", {9, 9}, {8, 7}, 'h', Kind::Discard, 0, {Event::Refused}, "refused_fit"},
      {"a stock card on a help pile", {9, 9}, {7}, 's', Kind::Help, 2, {Event::Refused}, "refused_help"},
      {"a closing move passes the turn", {9, 9}, {7, 7}, 'h', Kind::Help, 2, {Event::Closed, Event::Passed}, ""},
      {"the opponent's card", {9, 9}, {7}, 'x', Kind::Discard, 0, {Event::Refused}, ""},
      {"a pile that is not there", {9, 9}, {4}, 'h', Kind::Discard, 4, {Event::Refused}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t(2, 6);
    t.Stock(0, c.stock);
    t.Hand(0, c.hand);
    t.Help(0, 0, {6, 4});
    // With 3 and 11 cards lying, a 4 fits pile 0 and a 12 completes pile 1; the cases are built on
    // these two.
    t.DiscardHeight(0, 3);
    t.DiscardHeight(1, 11);
    t.Stock(1, {9, 9});
    t.Hand(1, {10, 10});
    // Laying the only hand card draws five new ones, so the stock must hold at least that many.
    t.gs.cardStock = t.Cards({5, 5, 5, 5, 5, 5});
    const PlayerState& me = t.P(0);
    const CardPtr card = c.from == 'h'   ? me.handCards.front()
                         : c.from == 's' ? me.stockPile.back()
                         : c.from == 'p' ? me.helpPiles[0].back()
                                         : t.P(1).handCards.front();
    // A refused move must leave the whole state as it was, which comparing the text checks in one
    // go.
    const std::string before = ToJson(t.gs);
    const size_t used = t.gs.usedCards.size();

    TurnLoop loop(t.gs, PlayerMove{c.kind, card->id, c.pile});
    EXPECT_EQ(Events(loop), c.events);
    const Event last = c.events.back();
    if (last == Event::Refused) {
      EXPECT_EQ(ToJson(t.gs), before);
      // Each refusal carries a reason, even where the case expects no key for the player.
      EXPECT_FALSE(loop.Refusal().reason().empty());
      EXPECT_EQ(loop.Refusal().shown(), c.shown);
      continue;
    }
    if (c.kind == Kind::Help) {
      EXPECT_EQ(me.helpPiles[c.pile].back()->id, card->id);
      EXPECT_EQ(t.gs.playerOnTurn, 1);
      continue;
    }
    EXPECT_EQ(t.gs.playerOnTurn, 0);
    EXPECT_FALSE(TurnLoop::OwnCard(me, card->id, false));
    // A hand card leaves the hand; the last one leaves it filled up to five.
    const size_t hand = c.from != 'h' ? c.hand.size() : c.hand.size() == 1 ? 5u : c.hand.size() - 1;
    EXPECT_EQ(me.handCards.size(), hand);
    if (last == Event::Cleared) {
      EXPECT_TRUE(t.gs.discardPiles[c.pile].empty());
      // All twelve cards of the completed pile, the one just laid included, move to the used
      // cards.
      EXPECT_EQ(t.gs.usedCards.size(), used + 12);
    } else {
      // A winning card stays visible on its pile, since the win ends the turn before the full pile
      // would be cleared.
      EXPECT_EQ(t.gs.discardPiles[c.pile].back()->id, card->id);
      EXPECT_EQ(t.gs.WinnerPlayerIndex(), last == Event::Won ? 0 : -1);
    }
  }
}
