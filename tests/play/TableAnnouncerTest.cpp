/*
 * Checks how the difference between two snapshots of the table is put into words. Describe takes
 * the earlier snapshot, if there is one, the later one and a language; Capture makes a snapshot
 * from a GameState. Most snapshots here are built by hand from Empty(), so a test sets only what
 * differs. Indexes count from 0 but the lines from 1, and the English lines call discardPiles
 * build piles and helpPiles discard piles.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "play/TableAnnouncer.h"

using runtime::Language;
using Table = TableAnnouncer::Table;
using Laid = TableAnnouncer::LaidCard;

namespace {
// Three seats, nothing laid yet, the player on turn.
Table Empty() {
  Table t;
  // Seat 0 is the one addressed as "you", so Ann's name does not turn up in the expected lines.
  t.names = {"Ann", "Brannik", "Oselle"};
  t.discardPiles.resize(4);
  t.helpPiles.assign(3, std::vector<std::vector<Laid>>(4));
  return t;
}
}  // namespace

TEST(TableAnnouncer, TellsWhoLaidWhichValueOnWhichPileThenWhoseTurnItIs) {
  struct Case {
    const char* what;
    Table before, after;
    Language language;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases;
  {
    Case c{"the player starts a building pile", Empty(), Empty(), Language::English, {"You lay 1 on build pile 3."}};
    // The second number is the value that is spoken and the flag marks a joker; the first number
    // does not reach the line. Index 2 is spoken as pile 3.
    c.after.discardPiles[2] = {{7, 1, false}};
    cases.push_back(c);
  }
  {
    Case c{"a computer player's turn, in the order of the piles, then the turn back", Empty(), Empty(),
           Language::English, {"Brannik lays 2 on build pile 3.", "Brannik lays 5 on discard pile 1.", "Your turn."}};
    // The turn goes from seat 1 to seat 0, which adds "Your turn." after the cards laid.
    c.before.turn = 1;
    c.before.discardPiles[2] = {{7, 1, false}};
    c.after.discardPiles[2] = {{7, 1, false}, {9, 2, false}};
    c.after.helpPiles[1][0] = {{11, 5, false}};
    cases.push_back(c);
  }
  {
    Case c{"a joker, and a pile that reached 12 and was taken away", Empty(), Empty(), Language::English,
           {"You lay a joker on build pile 2.", "Build pile 4 is complete."}};
    // Neither snapshot holds a 12: the pile counts as complete because it had cards before and is
    // empty after.
    c.before.discardPiles[3] = {{1, 1, false}, {2, 11, false}};
    // The joker stands for a 3 here, but the line names only the joker.
    c.after.discardPiles[1] = {{20, 3, true}};
    cases.push_back(c);
  }
  {
    Case c{"the end of the game with the player's score", Empty(), Empty(), Language::English,
           {"You lay 12 on build pile 1.", "You won the game. Your score: 340 points."}};
    c.before.discardPiles[0] = {{1, 11, false}};
    // The full pile stays on the table when the game is won, so no line calls it complete.
    c.after.discardPiles[0] = {{1, 11, false}, {2, 12, false}};
    c.after.winner = 0;
    c.after.score = 340;
    cases.push_back(c);
  }
  {
    Case c{"in the game's language", Empty(), Empty(), Language::German,
           {"Du legst 4 auf deinen Hilfsstapel 2.", "Brannik ist am Zug."}};
    c.after.helpPiles[0][1] = {{5, 4, false}};
    c.after.turn = 1;
    cases.push_back(c);
  }
  {
    Case c{"a language without lines of its own speaks English", Empty(), Empty(), Language::Japanese,
           {"Oselle's turn."}};
    c.after.turn = 2;
    cases.push_back(c);
  }
  for (const Case& c : cases) EXPECT_EQ(TableAnnouncer::Describe(c.before, c.after, c.language), c.lines) << c.what;
}

TEST(TableAnnouncer, ANewTableOnlySaysWhoseTurnItIsAndTheEndIsToldOnce) {
  Table t = Empty();
  t.discardPiles[0] = {{1, 1, false}};
  // Without an earlier snapshot the card already on the pile is not announced as laid.
  EXPECT_EQ(TableAnnouncer::Describe(std::nullopt, t, Language::English), std::vector<std::string>{"Your turn."});
  Table other = Empty();
  // Other names and one seat fewer make this a new table, so the card missing from the first pile
  // gives no line either.
  other.names = {"Ann", "Dravo"};
  other.helpPiles.resize(2);
  other.turn = 1;
  EXPECT_EQ(TableAnnouncer::Describe(t, other, Language::French), std::vector<std::string>{"Au tour de Dravo."});

  Table won = t;
  won.winner = 1;
  // The score told is the player's own, even though Brannik won.
  won.score = 12;
  EXPECT_EQ(TableAnnouncer::Describe(t, won, Language::English),
            std::vector<std::string>{"Brannik won the game. Your score: 12 points."});
  Table later = won;
  later.score = 15;  // the score counted up after the end
  // The winner was already set in the earlier snapshot, so neither the victory nor the new score
  // is told.
  EXPECT_TRUE(TableAnnouncer::Describe(won, later, Language::English).empty());
}

TEST(TableAnnouncer, CapturesTheGamesPilesAndNames) {
  GameState state;
  state.players.resize(2);
  state.players[0].name = "Ann";
  state.players[1].score = 3;
  // The two scores differ and seat 1 is on turn, so taking the score of the seat on turn would
  // give 3 instead of 40.
  state.players[0].score = 40;
  state.discardPiles[1].push_back(MakeCard(4, 1, false));
  state.players[1].helpPiles[3].push_back(MakeCard(9, 7, false));
  state.playerOnTurn = 1;
  const Table t = TableAnnouncer::Capture(state);
  // The second player was given no name and gets one made from the seat number, counted from 1.
  EXPECT_EQ(t.names, (std::vector<std::string>{"Ann", "Player 2"}));
  EXPECT_EQ(t.turn, 1);
  EXPECT_EQ(t.score, 40);
  EXPECT_EQ(t.discardPiles[1], (std::vector<Laid>{{4, 1, false}}));
  EXPECT_EQ(t.helpPiles[1][3], (std::vector<Laid>{{9, 7, false}}));
}
