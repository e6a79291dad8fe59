/*
 * Plays computer turns and whole games without a screen and checks how they end. The first test
 * lays out a table by hand and drives one turn through PlayDriverTurn; the others give PlayOneGame
 * a config and a seed and read the GameResult, where a winner of -1 means that nobody won.
 */
#include <gtest/gtest.h>

#include "AutoPlay.h"
#include "game/GameAI.h"
#include "game/StateJson.h"
#include "game/TableInvariants.h"

TEST(AutoPlay, AFullPileIsClearedBeforeTheFirstComputerStep) {
  // The previous turn left discard pile 0 full; the computer player's stock top 4 is nearest to it.
  GameState gs;
  gs.SeedRandom(2);
  GameAI::Seed(2);
  gs.players.resize(2);
  auto make = [&](int v) { return gs.CreateNewCard(v); };
  for (int v = 1; v <= 12; ++v) gs.discardPiles[0].push_back(make(v));
  // These piles end at 5 and need a 6, which neither the hand, the stock pile nor the draw cards
  // can supply, so only the cleared pile can take cards.
  for (size_t k = 1; k < 4; ++k)
    for (int v = 1; v <= 5; ++v) gs.discardPiles[k].push_back(make(v));
  gs.players[0].stockPile = {make(9)};
  gs.players[1].stockPile = {make(7), make(4)};
  gs.players[1].handCards = {make(1), make(2), make(3), make(11), make(11)};
  for (int i = 0; i < 20; ++i) gs.cardStock.push_back(make(10));
  gs.playerOnTurn = 1;
  // Kept before the turn moves it, so the later check finds this very card and not just another 4.
  const CardPtr stockFour = gs.players[1].stockPile.back();

  std::vector<AutoPlayEvent::Kind> events;
  int64_t steps = 0;
  const TurnEnd end = PlayDriverTurn(
      gs,
      [&](AutoPlayEvent::Kind kind) {
        events.push_back(kind);
        EXPECT_EQ(CheckTableInvariants(gs), std::nullopt);
        return true;
      },
      steps);
  EXPECT_EQ(end, TurnEnd::Passed);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), AutoPlayEvent::Kind::Clear);
  EXPECT_EQ(events.back(), AutoPlayEvent::Kind::Pass);
  // 1, 2, 3 and then the stock card 4 went on the cleared pile.
  ASSERT_GE(gs.discardPiles[0].size(), 4u);
  EXPECT_EQ(gs.discardPiles[0][3], stockFour);
  EXPECT_EQ(gs.playerOnTurn, 0);
}

TEST(AutoPlay, ASeedReplaysTheSameGame) {
  AutoPlayConfig config;
  config.players = 3;
  std::vector<std::string> first, second;
  // Every reported state is recorded, so a difference in the middle of a game fails too, not only
  // a different ending.
  PlayOneGame(config, 42, [&](const AutoPlayEvent& e) { first.push_back(ToJson(e.state)); });
  const GameResult replay = PlayOneGame(config, 42, [&](const AutoPlayEvent& e) { second.push_back(ToJson(e.state)); });
  EXPECT_EQ(first, second);
  EXPECT_GE(replay.winner, 0);
}

TEST(AutoPlay, ManyGamesKeepEveryInvariantAndFinish) {
  for (const int players : {2, 3, 4}) {
    AutoPlayConfig config;
    config.players = players;
    for (uint64_t g = 0; g < 60; ++g) {
      // The game number goes into the seed, so each player count runs through the same 60 seeds.
      const GameResult result = PlayOneGame(config, GameSeed(7, g));
      ASSERT_EQ(result.violation, std::nullopt) << players << " players, game " << g;
      ASSERT_GE(result.winner, 0) << players << " players, game " << g;
      EXPECT_LT(result.winner, players);
    }
  }
}

TEST(AutoPlay, TheTurnCapIsReported) {
  AutoPlayConfig config;
  config.maxTurns = 3;
  config.pileSize = 30;
  const GameResult result = PlayOneGame(config, 5);
  EXPECT_EQ(result.winner, -1);
  EXPECT_EQ(result.turns, 3);
  EXPECT_EQ(result.violation, std::nullopt);
}
