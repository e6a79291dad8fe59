#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../runtime/RuntimeFixtures.h"
#include "game/StateJson.h"
#include "play/TableSession.h"
#include "runtime/PreferenceStore.h"

namespace {
// A session on a store of its own: no game screen, no process-wide preferences.
struct Session {
  TempFolder folder;
  LogCapture log;
  runtime::PreferenceStore store{folder.Path()};
  TableSession session{store};

  // The saved game as a kill would leave it once the writer thread is idle: read back from the file.
  std::string StoredJson() {
    store.WaitIdle();
    runtime::PreferenceStore reopened(folder.Path());
    const auto stored = TableSession::LoadState(reopened);
    return stored ? ToJson(*stored) : "none";
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.text == text;
    return n;
  }
};

// A move of the human player as the rules make it: a joker from the hand on a discard pile.
void LayAJoker(GameState& gs, size_t pile) {
  gs.GiveJoker();
  ASSERT_TRUE(gs.TryDisposeCard(gs.players[0].handCards.back(), gs.discardPiles[pile]));
}
}  // namespace

TEST(TableSession, UndoTakesBackEachSavedMoveDownToTheTurnsStartAndStoresWhatItInstalls) {
  Session s;
  s.session.Open(GameState::GenerateNewState(2, 10, 0.5f, 5));
  EXPECT_TRUE(s.session.history.empty());
  const std::string start = ToJson(s.session.gameState);
  EXPECT_EQ(s.StoredJson(), start);

  std::vector<std::string> before;
  for (size_t pile = 0; pile < 3; ++pile) {
    s.session.SaveState();
    before.push_back(ToJson(s.session.gameState));
    LayAJoker(s.session.gameState, pile);
  }
  ASSERT_EQ(s.session.history.size(), 3u);
  // The copies share no card with the live table.
  EXPECT_NE(s.session.history.back().players[0].handCards[0].get(), s.session.gameState.players[0].handCards[0].get());

  for (int undo = 2; undo >= 0; --undo) {
    s.session.UndoMove();
    EXPECT_EQ(ToJson(s.session.gameState), before[static_cast<size_t>(undo)]);
    EXPECT_EQ(s.StoredJson(), before[static_cast<size_t>(undo)]);
  }
  EXPECT_EQ(ToJson(s.session.gameState), start);
  // Nothing left to take back: the table stays, and the undo is still logged.
  s.session.UndoMove();
  EXPECT_EQ(ToJson(s.session.gameState), start);
  EXPECT_EQ(s.Count("Undo move"), 4);
}

TEST(TableSession, OpeningClearsAFullPileUnlessTheGameIsWonAndStoresAtOnce) {
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "going on");
    Session s;
    GameState gs = GameState::GenerateNewState(2, 5, 0.5f, 3);
    for (int v = 1; v <= 12; ++v) gs.discardPiles[2].push_back(gs.CreateNewCard(v));
    if (won) gs.players[1].stockPile.clear();
    s.session.history.push_back(gs);
    s.session.Open(gs);
    EXPECT_EQ(s.session.gameState.discardPiles[2].size(), won ? 12u : 0u);
    EXPECT_TRUE(s.session.history.empty());
    EXPECT_EQ(s.StoredJson(), ToJson(s.session.gameState));
  }
}

TEST(TableSession, JokersAndThePassedTurnReachTheFileAndEndTheUndo) {
  Session s;
  s.session.Open(GameState::GenerateNewState(3, 8, 0.5f, 9));
  const size_t hand = s.session.gameState.players[0].handCards.size();
  s.session.SaveState();
  s.session.GiveJokers(2);
  const CardList& cards = s.session.gameState.players[0].handCards;
  ASSERT_EQ(cards.size(), hand + 2);
  EXPECT_TRUE(cards.back()->jocker);
  EXPECT_EQ(s.StoredJson(), ToJson(s.session.gameState));
  // The copy from before the jokers is still there to take them away.
  EXPECT_EQ(s.session.history.size(), 1u);

  s.session.gameState.SelectNextPlayer();
  s.session.TurnPassed();
  EXPECT_TRUE(s.session.history.empty());
  EXPECT_EQ(s.StoredJson(), ToJson(s.session.gameState));

  s.session.DeleteState();
  EXPECT_EQ(s.StoredJson(), "none");
}

namespace {
// A card of this value out of the game stock, so the table still holds every card once.
CardPtr FromStock(GameState& gs, int value) {
  for (const CardPtr& c : gs.cardStock)
    if (c->value == value) {
      CardPtr card = c;
      std::erase(gs.cardStock, card);
      return card;
    }
  return nullptr;
}
}  // namespace

TEST(TableSession, AMoveThatIsTriedIsStoredAndAnUndoPointFirstAndOneRefusedBeforehandChangesNothing) {
  Session s;
  GameState gs = GameState::GenerateNewState(2, 5, 0.5f, 21);
  gs.discardPiles[0].push_back(FromStock(gs, 1));
  gs.players[0].helpPiles[0].push_back(FromStock(gs, 1));
  gs.players[0].helpPiles[1].push_back(FromStock(gs, 0));
  s.session.Open(std::move(gs));
  GameState& table = s.session.gameState;
  const PlayerState& me = table.players[0];
  CardPtr unfit;
  for (const CardPtr& c : me.handCards)
    if (c->value > 2) unfit = c;
  ASSERT_TRUE(unfit);

  struct Case {
    const char* name;
    std::function<Result<TurnLoop>()> move;
    std::string refusedBefore;  // empty: the move is tried
    TurnLoop::Event first;
  };
  const Case cases[] = {
      {"a help pile's 1, played quickly, on the first pile that takes it", [&] { return s.session.QuickPlay(me.helpPiles[0].back()->id); }, "",
       TurnLoop::Event::Laid},
      {"a hand card that does not fit", [&] { return s.session.LayOnDiscardPile(unfit->id, 2); }, "", TurnLoop::Event::Refused},
      {"a hand card played quickly", [&] { return s.session.QuickPlay(unfit->id); }, "the card is no longer on top of the pile",
       TurnLoop::Event::Refused},
      {"a joker played quickly", [&] { return s.session.QuickPlay(me.helpPiles[1].back()->id); }, "a joker is laid only by choosing its pile",
       TurnLoop::Event::Refused},
      {"the opponent's card", [&] { return s.session.LayOnDiscardPile(table.players[1].handCards[0]->id, 2); },
       "the card is no longer the player's to lay", TurnLoop::Event::Refused},
      {"a stock card on a help pile", [&] { return s.session.LayOnHelpPile(me.stockPile.back()->id, 0); }, "only a hand card goes on a help pile",
       TurnLoop::Event::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = ToJson(table);
    const size_t copies = s.session.history.size();
    const int saves = s.Count("Save state ");
    Result<TurnLoop> loop = c.move();
    if (!c.refusedBefore.empty()) {
      ASSERT_FALSE(loop.ok());
      EXPECT_EQ(loop.reason(), c.refusedBefore);
      EXPECT_EQ(s.session.history.size(), copies);
      EXPECT_EQ(s.Count("Save state "), saves);
      EXPECT_EQ(ToJson(table), before);
      continue;
    }
    ASSERT_TRUE(loop.ok()) << loop.reason();
    ASSERT_EQ(s.session.history.size(), copies + 1);
    EXPECT_EQ(ToJson(s.session.history.back()), before);
    EXPECT_EQ(s.StoredJson(), before);
    EXPECT_EQ(loop->Next(), c.first);
  }
  // The quick 1 went on pile 1: pile 0 held a 1 already.
  EXPECT_EQ(table.discardPiles[1].size(), 1u);
  EXPECT_EQ(table.discardPiles[0].size(), 1u);
}
