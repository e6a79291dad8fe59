/*
 * Checks that a GameState survives being saved to the NRBF byte format and loaded again, and that
 * tables which cannot be right are refused with a telling reason. One group of tests encodes real
 * or played games, changes them, and decodes the bytes. Another starts from SmallTable, a
 * hand-built document, and passes it through WriteArranged to get layouts the encoder may not
 * produce. The GameStateStream tests hold the streaming reader and writer against the document
 * ones. Tables are compared through ToJson, and refusals by a fragment of the reason text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "ArrangedStream.h"
#include "SmallTable.h"
#include "StreamBuilder.h"
#include "game/GameAI.h"
#include "game/StateJson.h"
#include "play/GameStateCodec.h"
#include "play/GameStateDocument.h"
#include "play/GameStateStream.h"

using nrbf::Value;

namespace {

// Turns the Result into an optional so that tests can assert on it directly. The reason is copied
// out first because Take is called on the moved Result.
std::optional<GameState> Decode(std::span<const uint8_t> bytes, std::string* reason = nullptr) {
  Result<GameState> gs = DecodeGameState(bytes);
  if (reason) *reason = gs.reason();
  return std::move(gs).Take();
}

// A game played by the computer for every seat, as the game driver plays it.
GameState Played(int players, uint64_t seed, int turns) {
  // The one seed drives both the deal and the computer's choices, so a game is fixed by its
  // arguments. The 15 is the pile size and 0.5 the difficulty.
  GameState gs = GameState::GenerateNewState(players, 15, 0.5f, seed);
  GameAI::Seed(seed);
  for (int t = 0; t < turns; ++t) {
    gs.CleanFullDiscardPiles();
    // A turn runs step by step until Advance returns false. Full discard piles are cleared before
    // the turn and after each step, so the next step never meets a pile that is already complete.
    GameAI::TurnSteps turn = GameAI::MakeTurn(gs, {});
    while (turn.Advance()) gs.CleanFullDiscardPiles();
    // Leaving before SelectNextPlayer keeps playerOnTurn at the seat whose turn ended the game.
    // The turns argument is therefore an upper limit.
    if (gs.WinnerPlayerIndex() >= 0) break;
    gs.SelectNextPlayer();
  }
  return gs;
}

// Three players some turns in, every hand refilled to five.
GameState MidGame() {
  GameState gs = Played(3, 8, 9);
  // The cases below count on full hands: one more ordinary card in player 0's hand makes 6, and 35
  // more make 40.
  for (PlayerState& p : gs.players) gs.FillHandCards(p, 0.0f);
  return gs;
}

// A joker on a discard pile carries the value of the place it fills. On pile 1 the joker follows 1
// to 7 and so has the value 8; on pile 3 it lies first and has the value 1.
GameState WithJokersOnDiscardPiles() {
  GameState gs = GameState::GenerateNewState(2, 10, 1.0f, 3);
  for (int32_t value = 1; value <= 7; ++value) gs.discardPiles[1].push_back(gs.CreateNewCard(value));
  // The id comes from NextId so that it stays below the state's sequence; the loader refuses a
  // card whose id is at or above it.
  gs.discardPiles[1].push_back(MakeCard(gs.NextId(), 8, true));
  gs.discardPiles[3] = {MakeCard(gs.NextId(), 1, true)};
  return gs;
}

// The names take two, three and four bytes per character in UTF-8, so a length counted in
// characters would not match one counted in bytes. The last name is absent, which is not the same
// as an empty string.
GameState WithNames() {
  GameState gs = GameState::GenerateNewState(4, 5, 0.25f, 9);
  gs.players[0].name = "Zoë";
  gs.players[1].name = "Иван Петрович";
  gs.players[2].name = "東京の名人 🂡";
  gs.players[3].name.reset();
  return gs;
}

// Holds a function and not a finished state, so that the game is built inside the test that needs
// it.
struct RoundTrip {
  const char* name;
  std::function<GameState()> make;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class GameStateRoundTrip : public testing::TestWithParam<RoundTrip> {};

// The JSON comparison shows that the table came back. Encoding the loaded state again and
// comparing bytes also covers whatever the encoder writes but the JSON may not show.
TEST_P(GameStateRoundTrip, ReadsBackTheSameTableAndWritesTheSameBytes) {
  const GameState original = GetParam().make();
  const std::vector<uint8_t> bytes = EncodeGameState(original);
  std::string reason;
  const std::optional<GameState> read = Decode(bytes, &reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_EQ(ToJson(*read), ToJson(original));
  EXPECT_EQ(EncodeGameState(*read), bytes);
}

// The last argument turns each name into a test name suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, GameStateRoundTrip,
    testing::Values(RoundTrip{"FreshDealOfTwo", [] { return GameState::GenerateNewState(2, 20, 0.0f, 1); }},
                    RoundTrip{"FreshDealOfFour", [] { return GameState::GenerateNewState(4, 15, 0.5f, 7); }},
                    RoundTrip{"FourPlayersAfterTwelveTurns", [] { return Played(4, 11, 12); }},
                    RoundTrip{"ThreePlayersAfterSixtyTurns", [] { return Played(3, 5, 60); }},
                    RoundTrip{"JokersStandingForValuesOnDiscardPiles", WithJokersOnDiscardPiles},
                    RoundTrip{"NonLatinNamesAndAMissingName", WithNames}),
    [](const testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

// Tables no game reaches, each a small change to a real one; they load as no saved game at all.
TEST(GameStateCodec, RefusesTablesNoGameReaches) {
  // Each reason is a fragment to look for in the full message. A second card object with an id
  // already in use is expected to be refused in the same words as one card lying in two lists.
  const struct {
    const char* name;
    std::function<void(GameState&)> spoil;
    const char* reason;
  } cases[] = {
      {"one card in two lists", [](GameState& gs) { gs.usedCards.push_back(gs.cardStock.front()); }, "lies in two lists"},
      {"two cards with one id",
       [](GameState& gs) { gs.usedCards.push_back(MakeCard(gs.players[1].handCards[0]->id, 3, false)); },
       "lies in two lists"},
      {"a discard pile of one 7", [](GameState& gs) { gs.discardPiles[0] = {gs.CreateNewCard(7)}; },
       "discard pile 0 holds"},
      {"a discard pile out of order",
       [](GameState& gs) { gs.discardPiles[2] = {gs.CreateNewCard(1), gs.CreateNewCard(3), gs.CreateNewCard(2)}; },
       "discard pile 2 holds"},
      {"thirteen cards on a discard pile",
       [](GameState& gs) {
         // The pile is not cleared first, so the expected count of 13 needs pile 1 to be empty in
         // MidGame. The twelve values in order are a full pile, and the extra 1 is the thirteenth
         // card.
         for (int32_t v = 1; v <= 12; ++v) gs.discardPiles[1].push_back(gs.CreateNewCard(v));
         gs.discardPiles[1].push_back(gs.CreateNewCard(1));
       },
       "13 cards"},
      {"a hand of forty",
       [](GameState& gs) {
         // The values run 1 to 12 and start over, so i = 11 gives 12 and i = 12 gives 1. Each is
         // an ordinary value, which leaves the size of the hand as the only thing to refuse.
         for (int i = 0; i < 35; ++i) gs.players[0].handCards.push_back(gs.CreateNewCard(i % 12 + 1));
       },
       "player 0's hand holds 40 ordinary cards"},
      {"six ordinary cards in the human hand", [](GameState& gs) { gs.players[0].handCards.push_back(gs.CreateNewCard(4)); },
       "6 ordinary cards"},
      {"a joker in a computer hand beyond five", [](GameState& gs) { gs.players[1].handCards.push_back(gs.CreateNewCard(0)); },
       "player 1's hand holds 6 cards"},
      {"a joker in the hand standing for 9",
       [](GameState& gs) { gs.players[0].handCards[1] = MakeCard(gs.NextId(), 9, true); }, "joker that keeps a value"},
      {"a joker on a help pile standing for 4",
       [](GameState& gs) { gs.players[1].helpPiles[2] = {MakeCard(gs.NextId(), 4, true)}; }, "joker that keeps a value"},
      {"an ordinary card of value 0", [](GameState& gs) { gs.cardStock[3]->value = 0; }, "no ordinary value"},
      {"an id at the sequence", [](GameState& gs) { gs.usedCards.push_back(MakeCard(gs.sequence, 5, false)); },
       "never gave out"},
      {"an id above the sequence", [](GameState& gs) { gs.cardStock[0]->id = gs.sequence + 40; }, "never gave out"},
      {"a negative id", [](GameState& gs) { gs.cardStock[0]->id = -3; }, "never gave out"},
      {"a negative pile size", [](GameState& gs) { gs.pileSize = -15; }, "pileSize is -15"},
      {"a negative sequence", [](GameState& gs) { gs.sequence = -1; }, "sequence is -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is built anew for each case because some cases change cards through their
    // pointers, and no change may carry over into the next case.
    GameState gs = MidGame();
    // The unspoiled game has to load first; otherwise the refusal below could come from something
    // other than the change.
    ASSERT_TRUE(Decode(EncodeGameState(gs)));
    c.spoil(gs);
    std::string reason;
    // The encoder writes the spoiled table as it stands, so the refusal comes from the loading
    // side.
    EXPECT_FALSE(Decode(EncodeGameState(gs), &reason));
    EXPECT_NE(reason.find("no game reaches this table"), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// What play can leave on the table loads as it was saved.
TEST(GameStateCodec, LoadsEveryTablePlayCanLeave) {
  // These sit just inside the limits that the refusals above test from outside. GiveJoker may take
  // a hand past five, for instance, while a sixth card put into player 1's hand is refused.
  const struct {
    const char* name;
    std::function<void(GameState&)> arrange;
  } cases[] = {
      {"a reward joker as a sixth hand card", [](GameState& gs) { gs.GiveJoker(); }},
      {"several reward jokers in one turn",
       [](GameState& gs) {
         for (int i = 0; i < 4; ++i) gs.GiveJoker();
       }},
      {"jokers standing for their places on discard piles",
       [](GameState& gs) {
         // The values must match the places counted from 1: a joker as 1, an ordinary 2, a joker
         // as 3.
         gs.discardPiles[3].clear();
         gs.discardPiles[3].push_back(MakeCard(gs.NextId(), 1, true));
         gs.discardPiles[3].push_back(gs.CreateNewCard(2));
         gs.discardPiles[3].push_back(MakeCard(gs.NextId(), 3, true));
       }},
      {"a full discard pile not yet cleared",
       [](GameState& gs) {
         // Clearing first makes the pile exactly 1 to 12, the longest that loads.
         gs.discardPiles[0].clear();
         for (int32_t v = 1; v <= 12; ++v) gs.discardPiles[0].push_back(gs.CreateNewCard(v));
       }},
      {"a game already won: an empty stock pile", [](GameState& gs) { gs.players[2].stockPile.clear(); }},
      {"an empty hand and empty lists",
       [](GameState& gs) {
         // Removing cards leaves the sequence alone, so it stays above the ids that remain.
         gs.players[1].handCards.clear();
         gs.usedCards.clear();
         gs.cardStock.clear();
       }},
      {"a helping card made for the human hand", [](GameState& gs) { gs.players[0].handCards[0] = gs.CreateNewCard(6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState gs = MidGame();
    c.arrange(gs);
    std::string reason;
    const std::optional<GameState> read = Decode(EncodeGameState(gs), &reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(ToJson(*read), ToJson(gs));
  }
}

// A hand may hold empty places: the refill drops them, and so does the loader.
TEST(GameStateCodec, DropsEmptyPlacesOfAHand) {
  SmallTable table;
  nrbf::ArrayObject& hand = table.ArrayOf(table.handCards[0]);
  // The hand holds one card at place 0. It is copied to place 1 before place 0 becomes null, which
  // gives null, card, null; in the other order the card would be lost.
  hand.items[1] = hand.items[0];
  hand.items[0] = Value::Null();
  hand.items[2] = Value::Null();
  // The size decides which places belong to the list. At 3 both nulls count as places of the hand,
  // whereas nulls past the size are only spare capacity.
  table.Set(table.handCards[0], "_size", Value::Int32(3));
  std::string reason;
  const std::optional<GameState> read = Decode(WriteArranged(table.doc, {}), &reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_EQ(ToJson(*read), ToJson(SmallTable::Expected()));
}

// A saved game without its id counter goes on from its highest card id.
TEST(GameStateCodec, GivesAStateWithoutASequenceTheNextFreeId) {
  SmallTable table;
  table.Remove(table.state, "sequence");
  std::string reason;
  const std::optional<GameState> read = Decode(WriteArranged(table.doc, {}), &reason);
  ASSERT_TRUE(read) << reason;
  // The highest card id in SmallTable is 6, so the next free one is 7.
  EXPECT_EQ(read->sequence, 7);
}

// The first records as the format lays them out for this graph, worked out by hand: a stock writer
// numbers the root 1 and its library 2, then the root's lists 3 to 6 in member order.
TEST(GameStateCodec, WritesHeaderLibraryAndStateRecordAsAStockWriterDoes) {
  GameState gs = GameState::GenerateNewState(2, 15, 0.5f, 1);
  // Version and seat get fixed values that differ from each other, so that swapping the two would
  // show in the bytes compared below.
  gs.version = 3;
  gs.playerOnTurn = 1;
  const std::string lib = "GameCore, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  const std::string mscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
  const std::string cardList = "System.Collections.Generic.List`1[[Card, " + lib + "]]";
  const std::string pileList = "System.Collections.Generic.List`1[[" + cardList + ", " + mscorlib + "]]";
  const std::string playerList = "System.Collections.Generic.List`1[[PlayerState, " + lib + "]]";
  // The length is checked here because its two-byte prefix is written out by hand below.
  ASSERT_EQ(pileList.size(), 220u);

  StreamBuilder expected;
  expected.Raw({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});  // root 1, no headers, 1.0
  expected.Raw({0x0C, 2, 0, 0, 0, 63}).Text(lib);
  // A class record that carries its own member types: object id 1, a name of 9 bytes, then 9
  // members. The names that follow must come in the order the values are written in.
  expected.Raw({0x05, 1, 0, 0, 0, 9}).Text("GameState").Raw({9, 0, 0, 0});
  for (const char* member : {"pileSize", "sequence", "version", "difficulty", "playerOnTurn", "discardPiles",
                             "usedCards", "cardStock", "players"})
    expected.Str(member);
  expected.Raw({0, 0, 0, 0, 0, 3, 3, 3, 3});  // five primitives, four system classes
  expected.Raw({8, 8, 8, 11, 8});             // Int32, Int32, Int32, Single, Int32
  // The low seven bits of 220 are 92, or 0x5C; with the continuation bit set that is 0xDC. The
  // remaining 220 / 128 = 1 makes the second byte.
  expected.Raw({0xDC, 0x01}).Text(pileList);  // 220 in two 7-bit groups
  expected.Raw({106}).Text(cardList).Raw({106}).Text(cardList);
  expected.Raw({113}).Text(playerList);
  expected.Raw({2, 0, 0, 0});  // the library
  // The five primitive values in little-endian order: pileSize 15, sequence 146, version 3,
  // difficulty 0.5 as the float 0x3F000000, and playerOnTurn 1.
  expected.Raw({15, 0, 0, 0, 146, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F, 1, 0, 0, 0});
  // Four reference records, each a 9 and an object id, stand in for the lists, whose own records
  // come later in the stream.
  expected.Raw({9, 3, 0, 0, 0, 9, 4, 0, 0, 0, 9, 5, 0, 0, 0, 9, 6, 0, 0, 0});
  // The discard piles' list follows: the first object of its system class, with its types.
  expected.Raw({0x04, 3, 0, 0, 0});

  const std::vector<uint8_t> bytes = EncodeGameState(gs);
  // Must be an ASSERT: the next check builds a range of this length from the start of bytes and
  // would run past the end of a shorter stream.
  ASSERT_GE(bytes.size(), expected.bytes.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.bytes.size())),
            expected.bytes);
  // 0x0B is the record that ends a stream. What lies between the prefix and this byte is not
  // compared here.
  EXPECT_EQ(bytes.back(), 0x0B);
}

// Apart from the first two, which change ids, and the last, which combines everything, each entry
// switches one setting, so a failure points to its cause. The order matters: the truncation test
// picks the last entry by its index 8. The names also become test names.
const Arrangement kArrangements[] = {
    {.name = "StockLayoutOtherLibraryId", .libraryId = 17},
    {.name = "SparseIds", .libraryId = 900, .firstId = 1000, .idStep = 7},
    {.name = "WithoutMemberTypes", .typed = false},
    {.name = "MetadataOnEveryObject", .reuseMetadata = false},
    {.name = "RootLastBackwardReferences", .rootLast = true},
    {.name = "ArraySingleObjectArrays", .objectArrays = true},
    {.name = "StringsAsRecordsOfTheirOwn", .stringsApart = true},
    {.name = "LongNullRuns", .longNullRuns = true},
    {.name = "EverythingAtOnce", .libraryId = 5, .firstId = 50, .idStep = 3, .typed = false, .reuseMetadata = false,
     .rootLast = true, .objectArrays = true, .stringsApart = true, .longNullRuns = true},
};

class ArrangedTable : public testing::TestWithParam<Arrangement> {};

// The document is the same for each arrangement, and so is the expected table; only the layout of
// the bytes differs.
TEST_P(ArrangedTable, ReadsAsTheTableItDescribes) {
  SmallTable table;
  std::string reason;
  const std::optional<GameState> read = Decode(WriteArranged(table.doc, GetParam()), &reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_EQ(ToJson(*read), ToJson(SmallTable::Expected()));
}

// Takes its cases from the array, so a new entry there becomes a test of its own here.
INSTANTIATE_TEST_SUITE_P(Arrangements, ArrangedTable, testing::ValuesIn(kArrangements),
                         [](const testing::TestParamInfo<Arrangement>& param) { return std::string(param.param.name); });

// The streaming writer against the document writer, and the streaming reader against the
// document reader: both pairs agree on every table, the ones no game reaches too.
TEST(GameStateStream, WritesAndReadsAsTheDocumentDoesOverManyGames) {
  std::vector<std::pair<std::string, GameState>> games;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    // Goes round two to four players: seed 1 gives 3, seed 2 gives 4 and seed 3 gives 2. The
    // number of turns is spread below 90 in the same manner; seed 13 gives 91 % 90 = 1.
    const int players = 2 + static_cast<int>(seed % 3);
    games.emplace_back("seed " + std::to_string(seed), Played(players, seed, static_cast<int>(seed * 7 % 90)));
  }
  games.emplace_back("names", WithNames());
  games.emplace_back("jokers", WithJokersOnDiscardPiles());
  GameState shared = MidGame();
  // One card object now lies in both the stock and the used cards, so both readers must refuse
  // this table.
  shared.usedCards.push_back(shared.cardStock.front());
  // An empty help pile takes a card that is also in the stock; any other pile gets its own first
  // card again. Either way the card lies in two places.
  shared.players[2].helpPiles[1].push_back(shared.players[2].helpPiles[1].empty() ? shared.cardStock[1]
                                                                                   : shared.players[2].helpPiles[1][0]);
  games.emplace_back("shared cards", shared);
  GameState holes = MidGame();
  // Nulls in a hand are dropped on loading, so it is the null put into the stock next that makes
  // this table unreadable.
  holes.players[0].handCards.insert(holes.players[0].handCards.begin() + 1, 2, nullptr);
  holes.cardStock[4] = nullptr;
  games.emplace_back("null cards", holes);
  GameState empty = MidGame();
  empty.usedCards.clear();
  empty.cardStock.clear();
  // Each pile is emptied but stays in place, since a table must have four discard piles.
  for (CardList& pile : empty.discardPiles) pile.clear();
  games.emplace_back("empty lists", empty);
  GameState crowded = MidGame();
  // A run of more than 255 nulls does not fit the one-byte count of the short null record, so the
  // spare capacity of a list this long is meant to bring in the record with the wider count.
  for (int i = 0; i < 600; ++i) crowded.usedCards.push_back(crowded.CreateNewCard(i % 12 + 1));
  games.emplace_back("a list far past 256 nulls of capacity", crowded);

  size_t read = 0;
  for (const auto& [name, gs] : games) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = EncodeGameState(gs);
    EXPECT_EQ(bytes, EncodeGameStateDocument(gs));
    const Result<GameState> document = DecodeGameStateDocument(bytes);
    const std::optional<GameState> direct = ReadGameStateStream(bytes);
    // Both readers must accept or both must refuse. This comes before the skip below, so that a
    // table only one of them takes cannot go by unnoticed.
    ASSERT_EQ(direct.has_value(), document.ok()) << document.reason();
    if (!direct) continue;
    ++read;
    EXPECT_EQ(ToJson(*direct), ToJson(*document));
    EXPECT_EQ(EncodeGameState(*direct), bytes);
  }
  // Keeps the loop from passing because both readers refuse too much. Of the 30 played and 6
  // arranged games, 34 must have been read.
  EXPECT_EQ(read, games.size() - 2);  // all but the shared cards and the null card in the stock
}

// Whatever the streaming reader takes, the document reader takes alike: every byte of a small
// saved game spoiled in a few ways, and other writers' arrangements.
TEST(GameStateStream, ReadsNothingTheDocumentReaderRefusesOrReadsOtherwise) {
  // Agreement is asked for in one direction only. A refusal by the streaming reader counts as
  // agreement; whatever it does accept, the document reader must accept with the same table.
  auto same = [](std::span<const uint8_t> bytes) {
    const std::optional<GameState> direct = ReadGameStateStream(bytes);
    if (!direct) return true;
    const Result<GameState> document = DecodeGameStateDocument(bytes);
    return document && ToJson(*document) == ToJson(*direct);
  };
  // A tiny deal keeps the stream short, because each of its bytes is spoiled three times and
  // decoded again each time.
  GameState small = GameState::GenerateNewState(2, 2, 0.5f, 4);
  small.players[1].name = "Zoë";
  const std::vector<uint8_t> stream = EncodeGameState(small);
  ASSERT_TRUE(ReadGameStateStream(stream));
  for (size_t at = 0; at < stream.size(); ++at) {
    // The XOR flips the lowest bit, the highest bit or all eight, so the byte always differs from
    // the original.
    for (const uint8_t change : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::vector<uint8_t> spoiled = stream;
      spoiled[at] ^= change;
      ASSERT_TRUE(same(spoiled)) << "byte " << at << " ^ " << int{change};
    }
    // The first at bytes are a stream cut short, from empty up to one byte less than the whole,
    // and must not be read.
    ASSERT_FALSE(ReadGameStateStream(std::span(stream).first(at))) << at;
  }
  for (const Arrangement& arrangement : kArrangements) {
    SCOPED_TRACE(arrangement.name);
    EXPECT_TRUE(same(WriteArranged(SmallTable().doc, arrangement)));
  }
}

// freshStock says whether the loader is expected to make up a new stock or keep the saved one.
struct Migration {
  const char* name;
  std::function<void(SmallTable&)> spoil;
  bool freshStock;
};

TEST(GameStateCodec, MigratesSavedGamesWithoutAGameStock) {
  const Migration cases[] = {
      {"no used cards and no game stock", [](SmallTable& t) {
         t.Remove(t.state, "usedCards");
         t.Remove(t.state, "cardStock");
       }, true},
      {"a null game stock", [](SmallTable& t) { t.Set(t.state, "cardStock", Value::Null()); }, true},
      {"no used cards", [](SmallTable& t) { t.Remove(t.state, "usedCards"); }, false},
      {"null used cards", [](SmallTable& t) { t.Set(t.state, "usedCards", Value::Null()); }, false},
  };
  for (const Migration& m : cases) {
    SCOPED_TRACE(m.name);
    SmallTable table;
    m.spoil(table);
    std::string reason;
    const std::optional<GameState> read = Decode(WriteArranged(table.doc, {}), &reason);
    ASSERT_TRUE(read) << reason;
    GameState expected = SmallTable::Expected();
    // Used cards are expected to be empty in each case. With a null stock the document still lists
    // card 6 as used, but the loader is expected to drop it along with the old stock.
    expected.usedCards.clear();
    if (m.freshStock) {
      // A fresh stock continues the card ids where the saved game left them.
      ASSERT_EQ(read->cardStock.size(), 146u);
      // The order of a fresh stock is not fixed here, so the cards are counted by value and their
      // ids sorted. Two jokers and twelve cards of each value from 1 to 12 make 2 + 144 = 146.
      std::map<int32_t, int> values;
      std::vector<int32_t> ids;
      for (const CardPtr& card : read->cardStock) {
        values[card->value] += 1;
        ids.push_back(card->id);
      }
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(ids.front(), 7);
      EXPECT_EQ(ids.back(), 152);
      // Sorted ids without equal neighbours are all different. With 146 of them from 7 to 152,
      // none in between can be left out.
      EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
      EXPECT_EQ(values[0], 2);
      for (int value = 1; value <= 12; ++value) EXPECT_EQ(values[value], 12) << value;
      // The ids end at 152, so the counter must go on from 153. The stock is then taken from the
      // result, since its contents have been checked above.
      expected.sequence = 153;
      expected.cardStock = read->cardStock;
    }
    EXPECT_EQ(ToJson(*read), ToJson(expected));
  }
}

struct Spoiled {
  const char* name;
  std::function<void(SmallTable&)> spoil;
  const char* reason;
};

// Changes the name alone and keeps the members, so the refusal has to come from the class name.
void ReplaceClass(SmallTable& t, size_t object, const char* name) {
  t.Reclass(object, [name](nrbf::ClassInfo& info) { info.name = name; });
}

TEST(GameStateCodec, RefusesTablesThatCannotBePlayed) {
  // Unlike the spoiled GameStates above, these changes are made to the document, which can hold
  // wrong counts, nulls, classes and member types.
  const Spoiled cases[] = {
      {"three discard piles", [](SmallTable& t) { t.Set(t.discardPiles, "_size", Value::Int32(3)); },
       "the table has 3 discard piles, not 4"},
      {"five discard piles",
       [](SmallTable& t) {
         // The array has exactly four places, so the pushed reference becomes the fifth and the
         // new size takes it in.
         t.ArrayOf(t.discardPiles).items.push_back(t.ArrayOf(t.discardPiles).items[1]);
         t.Set(t.discardPiles, "_size", Value::Int32(5));
       },
       "5 discard piles"},
      {"two help piles", [](SmallTable& t) { t.Set(t.helpPiles[1], "_size", Value::Int32(2)); },
       "player 1 has 2 help piles, not 4"},
      {"one player", [](SmallTable& t) { t.Set(t.players, "_size", Value::Int32(1)); }, "1 players, not 2 to 4"},
      {"five players",
       [](SmallTable& t) {
         // The seats repeat to make up five entries. The expected reason names the count, not the
         // repetition.
         t.ArrayOf(t.players).items = {Value::Reference(t.player[0]), Value::Reference(t.player[1]),
                                       Value::Reference(t.player[2]), Value::Reference(t.player[0]),
                                       Value::Reference(t.player[1])};
         t.Set(t.players, "_size", Value::Int32(5));
       },
       "5 players"},
      {"no players", [](SmallTable& t) { t.Remove(t.state, "players"); }, "0 players"},
      {"a seat past the players", [](SmallTable& t) { t.Set(t.state, "playerOnTurn", Value::Int32(3)); },
       "player 3 is on turn at a table of 3"},
      {"a negative seat", [](SmallTable& t) { t.Set(t.state, "playerOnTurn", Value::Int32(-1)); }, "player -1"},
      {"a null player", [](SmallTable& t) { t.ArrayOf(t.players).items[1] = Value::Null(); }, "player 1 is null"},
      {"null discard piles", [](SmallTable& t) { t.Set(t.state, "discardPiles", Value::Null()); },
       "null list of discard piles"},
      {"a null discard pile", [](SmallTable& t) { t.ArrayOf(t.discardPiles).items[2] = Value::Null(); },
       "discard pile 2 is null"},
      {"a null stock pile", [](SmallTable& t) { t.Set(t.player[0], "stockPile", Value::Null()); },
       "player 0's stock pile is null"},
      {"a null hand", [](SmallTable& t) { t.Set(t.player[2], "handCards", Value::Null()); }, "player 2's hand is null"},
      {"null help piles", [](SmallTable& t) { t.Set(t.player[1], "helpPiles", Value::Null()); },
       "player 1 has a null list of help piles"},
      {"null players", [](SmallTable& t) { t.Set(t.state, "players", Value::Null()); }, "list of players is null"},
      {"a null card on a help pile",
       [](SmallTable& t) {
         // Empty lists share a single array, so the pile gets an array of its own; writing into
         // the shared one would change the other empty lists as well.
         const size_t pile = *t.ArrayOf(t.helpPiles[2]).items[0].AsReference();
         const size_t nulls = t.doc.Add(nrbf::ArrayObject{nrbf::MemberType::Class("Card", 0), t.doc.MakeValues({Value::Null(), Value::Null()})});
         t.Set(pile, "_items", Value::Reference(nulls));
         t.Set(pile, "_size", Value::Int32(2));
       },
       "player 2's help pile 0 holds a null card at 0"},
      {"a null card in the game stock", [](SmallTable& t) { t.ArrayOf(t.cardStock).items[1] = Value::Null(); },
       "the game stock holds a null card at 1"},
      {"a size past the array", [](SmallTable& t) { t.Set(t.cardStock, "_size", Value::Int32(301)); },
       "claims 301 items in an array of 300"},
      {"a negative size", [](SmallTable& t) { t.Set(t.usedCards, "_size", Value::Int32(-1)); }, "negative size"},
      {"a discard pile list holding itself", [](SmallTable& t) { t.ArrayOf(t.discardPiles).items[0] = Value::Reference(t.discardPiles); },
       "not a Card"},
      {"a player list holding itself", [](SmallTable& t) { t.ArrayOf(t.players).items[0] = Value::Reference(t.players); },
       "player 0 is a List<PlayerState>, not a PlayerState"},
      {"an unknown class for a card", [](SmallTable& t) { ReplaceClass(t, t.card[3], "System.Diagnostics.Process"); },
       "is a System.Diagnostics.Process, not a Card"},
      {"an unknown root class", [](SmallTable& t) { ReplaceClass(t, t.state, "System.Data.DataSet"); },
       "the root object is a System.Data.DataSet, not a GameState"},
      {"a list without _version", [](SmallTable& t) { t.Remove(t.usedCards, "_version"); }, "not a list"},
      {"a count of the wrong type",
       [](SmallTable& t) {
         // The declared type is changed together with the value, so the document stays consistent
         // and only the loader's demand for an Int32 fails.
         t.Reclass(t.state, [](nrbf::ClassInfo& info) {
           info.memberTypes[*info.MemberIndex("pileSize")] = nrbf::MemberType::Primitive(nrbf::PrimitiveType::Single);
         });
         t.Set(t.state, "pileSize", Value::Single(2.0f));
       },
       "GameState.pileSize is not an Int32"},
      {"a card value past twelve", [](SmallTable& t) { t.Set(t.card[6], "value", Value::Int32(13)); },
       "card 6 in the used cards has the value 13"},
  };
  for (const Spoiled& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTable table;
    c.spoil(table);
    std::string reason;
    EXPECT_FALSE(Decode(WriteArranged(table.doc, {}), &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(GameStateCodec, RefusesEveryTruncatedStream) {
  GameState few;
  // A small valid table set up by hand: ids 0 to 4 with the sequence at 5, and on the discard pile
  // a joker with the value 2 in second place.
  few.players.resize(2);
  few.players[0].name = "Zoë";
  few.discardPiles[0] = {MakeCard(0, 1, false), MakeCard(1, 2, true)};
  few.cardStock = {MakeCard(2, 7, false), MakeCard(3, 0, true)};
  few.players[1].handCards = {MakeCard(4, 9, false)};
  few.sequence = 5;
  // Index 8 is the arrangement that switches everything at once, so cuts also fall inside the
  // records that the default layout does not use.
  const std::vector<uint8_t> streams[] = {WriteArranged(SmallTable().doc, {}),
                                          WriteArranged(SmallTable().doc, kArrangements[8]), EncodeGameState(few)};
  for (const std::vector<uint8_t>& stream : streams) {
    ASSERT_TRUE(Decode(stream));
    for (size_t length = 0; length < stream.size(); ++length) {
      std::string reason;
      ASSERT_FALSE(Decode(std::span(stream).first(length), &reason)) << length;
      // Even an empty input must give a reason, not just a refusal.
      ASSERT_FALSE(reason.empty()) << length;
    }
  }
}

}  // namespace
