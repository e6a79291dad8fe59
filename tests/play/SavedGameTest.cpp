/*
 * Checks that a game survives the trip through its storage text: serialized as Base64, kept under
 * one key of a preference store, then loaded again, or refused when the text or the table in it is
 * bad. Tables are compared by their JSON, since equal tables hold different card objects. Tests
 * that go through the store use a Store, whose captured log lets them check which lines were
 * written. The last two tests look at copies, made through the text or by DeepCopy, and check that
 * they share no card with their source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "../runtime/RuntimeFixtures.h"
#include "game/StateJson.h"
#include "game/TurnLoop.h"
#include "play/GameController.h"
#include "play/GameStateCodec.h"
#include "runtime/Base64.h"
#include "runtime/PreferenceStore.h"

namespace {
// A fresh preference store in its own folder, as the game has it.
struct Store {
  // Members are destroyed in reverse order, so the store closes before the folder it lies in goes,
  // and the log is already capturing when the store opens.
  TempFolder folder;
  LogCapture log;
  // Optional so that a test can close the store with reset() and open the same folder again.
  std::optional<runtime::PreferenceStore> prefs{std::in_place, folder.Path()};
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& e : log.Entries()) texts.push_back(e.text);
    return texts;
  }
};
}  // namespace

TEST(SavedGame, StoresLoadsAndDeletes) {
  Store store;
  GameState gs = GameState::GenerateNewState(3, 12, 0.25f, 8);
  gs.players[1].name = "Оселле";
  const auto text = GameController::SerializeState(gs);
  ASSERT_TRUE(text.has_value());
  // Stored directly under the key, so only the loads and the deletion add to the log lines
  // compared below.
  store.prefs->SetString(GameController::STATE_KEY, *text);

  const auto loaded = GameController::LoadState(*store.prefs);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(ToJson(*loaded), ToJson(gs));
  GameController::DeleteState(*store.prefs);
  EXPECT_FALSE(store.prefs->HasKey(GameController::STATE_KEY));
  EXPECT_FALSE(GameController::LoadState(*store.prefs).has_value());
  EXPECT_EQ(store.Texts(), (std::vector<std::string>{"Load state", "Delete state", "Load state", "No saved game"}));

  // The deletion reached the file.
  store.prefs.reset();
  // The first store is gone by now, so this one can know only what the folder holds.
  runtime::PreferenceStore reopened(store.folder.Path());
  EXPECT_FALSE(reopened.HasKey(GameController::STATE_KEY));
}

TEST(SavedGame, UnreadableTextsLoadAsNoneWithOneLogLine) {
  GameState gs = GameState::GenerateNewState(2, 5, 0.5f, 1);
  const std::string good = *GameController::SerializeState(gs);
  const std::vector<uint8_t> bytes = EncodeGameState(gs);
  // Half the stream still encodes to proper Base64, so this case gets past the text check and
  // fails in decoding.
  const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  GameState twoPiles = gs;
  twoPiles.discardPiles.resize(2);
  GameState onePlayer = gs;
  onePlayer.players.resize(1);
  GameState cardTwice = GameState::GenerateNewState(2, 5, 0.5f, 1);
  // The same card now stands in both the stock and the used cards.
  cardTwice.usedCards.push_back(cardTwice.cardStock.front());
  GameState bigHand = GameState::GenerateNewState(2, 5, 0.5f, 1);
  // The dealt hand has 5 ordinary cards, so 35 more make the 40 that the expected reason names.
  for (int i = 0; i < 35; ++i) bigHand.players[0].handCards.push_back(bigHand.CreateNewCard(7));
  struct Case {
    std::string text;
    std::string logged;  // the start of the one line logged after "Load state"
  };
  // The cases go from the outer layer inwards: text that is not Base64 (even one trailing line
  // break counts), bytes that are no complete stream, a wrong number of piles or players, and
  // tables that are well formed but that no game reaches.
  const Case cases[] = {
      {"not base64!", "The saved game is unreadable: not Base64 text"},
      {good + "\n", "The saved game is unreadable: not Base64 text"},
      {runtime::Base64Encode(truncated), "The saved game is unreadable: "},
      {runtime::Base64Encode(std::vector<uint8_t>{1, 2, 3}), "The saved game is unreadable: "},
      {*GameController::SerializeState(twoPiles), "The saved game is unreadable: "},
      {*GameController::SerializeState(onePlayer), "The saved game is unreadable: "},
      {*GameController::SerializeState(cardTwice), "The saved game is unreadable: no game reaches this table: "},
      {*GameController::SerializeState(bigHand),
       "The saved game is unreadable: no game reaches this table: player 0's hand holds 40 ordinary cards"},
  };
  for (const Case& c : cases) {
    // Each case gets its own store and log, so the count of two lines below covers this load
    // alone.
    Store store;
    store.prefs->SetString(GameController::STATE_KEY, c.text);
    EXPECT_FALSE(GameController::LoadState(*store.prefs).has_value()) << c.logged;
    const auto texts = store.Texts();
    ASSERT_EQ(texts.size(), 2u) << c.logged;
    EXPECT_EQ(texts[0], "Load state");
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(texts[1].rfind(c.logged, 0), 0u) << texts[1];
    // Loading never deletes what it could not read: the next save overwrites it.
    EXPECT_EQ(store.prefs->GetString(GameController::STATE_KEY), c.text);
  }
}

TEST(SavedGame, ACopyThroughTheStorageTextSharesNothing) {
  GameState gs = GameState::GenerateNewState(4, 15, 0.5f, 2);
  const auto copy = GameController::Deserialize(*GameController::SerializeState(gs));
  ASSERT_TRUE(copy.has_value());
  EXPECT_NE(copy->players[0].handCards[0].get(), gs.players[0].handCards[0].get());
  EXPECT_TRUE(copy->players[0].handCards[0]->Equals(gs.players[0].handCards[0].get()));
  // Written through the copy's pointer: if the card were shared, the source would read 99 as well.
  copy->players[0].handCards[0]->value = 99;
  EXPECT_NE(gs.players[0].handCards[0]->value, 99);
}

TEST(SavedGame, AnUndoCopyMadeWithoutTheStorageTextIsTheSameTableAndSharesNothing) {
  // Every table of whole seeded games, jokers standing for a value on a discard pile among them.
  for (const uint64_t seed : {3u, 11u, 29u}) {
    GameState gs = GameState::GenerateNewState(3, 8, 1.0f, seed);
    gs.GiveJoker();
    int tables = 0;
    // The limit of 400 turns turns a game that never ends into a failure below instead of an
    // endless loop.
    for (int turn = 0; turn < 400 && gs.WinnerPlayerIndex() < 0; ++turn) {
      TurnLoop::PlayTurn(gs, [&](TurnLoop::Event) {
        ++tables;
        const GameState copy = DeepCopy(gs);
        // The trip through the text serves as the reference: DeepCopy must give the same table as
        // saving and loading would.
        const auto throughText = GameController::Deserialize(*GameController::SerializeState(gs));
        EXPECT_EQ(ToJson(copy), ToJson(*throughText)) << "seed " << seed << ", table " << tables;
        std::set<const Card*> live;
        // Visits each list of the table that holds cards. A new card list in GameState has to be
        // added here too, or a card shared through it would go unnoticed.
        auto eachCard = [](const GameState& state, const std::function<void(const CardPtr&)>& f) {
          for (const CardList& pile : state.discardPiles) std::for_each(pile.begin(), pile.end(), f);
          std::for_each(state.usedCards.begin(), state.usedCards.end(), f);
          std::for_each(state.cardStock.begin(), state.cardStock.end(), f);
          for (const PlayerState& p : state.players) {
            std::for_each(p.stockPile.begin(), p.stockPile.end(), f);
            std::for_each(p.handCards.begin(), p.handCards.end(), f);
            for (const CardList& help : p.helpPiles) std::for_each(help.begin(), help.end(), f);
          }
        };
        // Collects the addresses of the live cards first; no card of the copy may then be found
        // among them.
        eachCard(gs, [&](const CardPtr& c) { live.insert(c.get()); });
        eachCard(copy, [&](const CardPtr& c) { EXPECT_EQ(live.count(c.get()), 0u) << c->ToString() << " is shared"; });
        return !::testing::Test::HasFailure();
      });
      // Leaves at the first bad table, so that one fault is not reported again for each table
      // after it.
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GE(gs.WinnerPlayerIndex(), 0) << "seed " << seed << " never ended";
  }
}
