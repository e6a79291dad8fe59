/*
 * Pins the JSON text of a game state character for character, so a change in key order, spacing,
 * escaping or number format fails here.
 */
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "game/StateJson.h"

TEST(StateJson, WritesTheStateWithKeysInOrder) {
  Table t;
  t.gs.pileSize = 15;
  t.gs.difficulty = 0.3f;
  // MakeCard is used instead of the fixture's Make because the ids appear in the expected text and
  // must be fixed.
  t.gs.discardPiles[1] = {MakeCard(17, 5, false)};
  t.gs.usedCards = {MakeCard(3, 0, true)};
  t.P(0).name = "Zoë \"Ж\"\n";
  // A missing name and an empty hand place must both come out as null, while non-ASCII letters
  // pass through unescaped.
  t.P(1).name.reset();
  t.P(0).handCards = {MakeCard(4, 12, false), nullptr};
  t.P(0).score = 40;
  EXPECT_EQ(ToJson(t.gs),
            "{\"pileSize\":15,\"sequence\":0,\"version\":0,\"difficulty\":0.3,\"playerOnTurn\":0,"
            "\"discardPiles\":[[],[{\"id\":17,\"value\":5,\"jocker\":false}],[],[]],"
            "\"usedCards\":[{\"id\":3,\"value\":0,\"jocker\":true}],\"cardStock\":[],"
            "\"players\":[{\"name\":\"Zoë \\\"Ж\\\"\\n\",\"score\":40,\"movesInRow\":0,\"movesFromStock\":0,"
            "\"deltaScore\":0,\"stockPile\":[],\"handCards\":[{\"id\":4,\"value\":12,\"jocker\":false},null],"
            "\"helpPiles\":[[],[],[],[]]},"
            "{\"name\":null,\"score\":0,\"movesInRow\":0,\"movesFromStock\":0,\"deltaScore\":0,"
            "\"stockPile\":[],\"handCards\":[],\"helpPiles\":[[],[],[],[]]}]}");
}

TEST(StateJson, FloatsUseTheShortestTextThatReadsBack) {
  for (const auto& [value, text] : std::vector<std::pair<float, std::string>>{
           {0.5f, "0.5"}, {0.3f, "0.3"}, {1.0f, "1"}, {0.0f, "0"}, {0.1f, "0.1"}, {0.33333334f, "0.33333334"}}) {
    // A float widened to double would print 0.3f with a tail of stray digits. Three tenths needs
    // one digit to read back to the same float, a third needs eight.
    EXPECT_EQ(FloatToShortestText(value), text);
    EXPECT_EQ(std::stof(text), value);
  }
  // The literal is split because a hex escape takes in every hex digit that follows, so "\x01b"
  // would be one character.
  EXPECT_EQ(JsonQuote(std::string("a\x01") + "b"), "\"a\\u0001b\"");
}
