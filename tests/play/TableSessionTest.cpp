#include <gtest/gtest.h>

#include <stdexcept>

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

  // The saved game as a kill would leave it: read back from the file.
  std::string StoredJson() const {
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

TEST(TableSession, ASessionWithoutAStoreIsASetUpFault) {
  TableSession session;
  session.gameState = GameState::GenerateNewState(2, 5, 0.5f, 1);
  EXPECT_THROW(session.SaveState(), std::logic_error);
  EXPECT_TRUE(session.history.empty());
}
