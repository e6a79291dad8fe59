/*
 * Runs the stats controllers against a fresh preference store and a captured log, and judges them
 * by the record returned, the text left in the store and the lines logged. Most tests plant a
 * record or counters directly in the store, make one controller call, then look for its side
 * effects, so the read has to come before the checks. The "clientVersion" flag links reads within
 * a test: once a stored record has been read, later reads no longer cap its score. The
 * parameterized suites cover repair on read, migration from older counters, blank client ids and
 * unreadable text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "StatsFixtures.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/Guid.h"
#include "stats/StatisticsController.h"

using runtime::LogLevel;
using GPSC = GlobalPlayerStatsController;

namespace {

// The tests tell which repair ran by counting these texts in the log, so they must agree with what
// the controller logs.
const char* const LOST_FIX = "Fixing lost games counter";
const char* const SCORE_FIX = "Fixing too much score points";

// googletest builds a new fixture for each test and each parameter. The tests rely on starting
// with no record, no flag and no earlier log lines.
struct StoreTest : testing::Test {
  LogCapture log;
  FreshStore prefs;

  // Writes the JSON straight under the key instead of calling SaveStats, so a record with wrong
  // counters or a score too high reaches the read exactly as given.
  void Store(const PlayerStats& s) { prefs.store.SetString(GPSC::PLAYER_STATS_KEY, ToJson(s)); }
  // A missing flag reads as 0, which the tests take to mean that no stored record has been read
  // yet.
  int32_t Flag() { return prefs.store.GetInt(GPSC::CLIENT_VERSION_KEY, 0); }
};

// The client id is not blank, so SaveStats leaves it alone and whole records can be compared.
// Nothing here checks that won and lost add up to started; the repair cases depend on that.
PlayerStats Record(int64_t score, int32_t started, int32_t won, int32_t lost) {
  PlayerStats s;
  s.scorePoints = score;
  s.clientId = "c";
  s.gamesStarted = started;
  s.gamesWon = won;
  s.gamesLost = lost;
  return s;
}

// The whole text must match, in lower case: the third group starts with the version digit 4 and
// the fourth with a variant digit from 8 to b.
bool IsGuidText(const std::string& text) {
  static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_match(text, form);
}

}  // namespace

// One stored record and what a single read must make of it. The name becomes part of the test's
// name, so it may hold only letters and digits.
struct RepairCase {
  const char* name;
  PlayerStats stored;
  bool flagSet;  // "clientVersion" is 1 before the read
  PlayerStats expected;
  bool lostFixed;
  bool scoreFixed;
};

class RepairOnRead : public StoreTest, public testing::WithParamInterface<RepairCase> {};

TEST_P(RepairOnRead, RepairsAndStoresOnlyTheScoreCap) {
  const RepairCase& c = GetParam();
  Store(c.stored);
  if (c.flagSet) prefs.store.SetInt(GPSC::CLIENT_VERSION_KEY, 1);

  // This read does the repairing; the checks below look at what it logged and stored.
  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store), c.expected);
  EXPECT_EQ(CountText(log.Entries(), LOST_FIX), c.lostFixed ? 1u : 0u);
  EXPECT_EQ(CountText(log.Entries(), SCORE_FIX), c.scoreFixed ? 1u : 0u);
  // The lost-games fix alone stays in memory; the cap stores the record with both fixes.
  EXPECT_EQ(StoredStatsText(prefs.store), ToJson(c.scoreFixed ? c.expected : c.stored));
  // The flag is set by reading a record even when no cap was needed.
  EXPECT_EQ(Flag(), 1);
}

// Lost games become started minus won: 10 - 4 = 6. The cap is 1543 points a game, so 10 games
// allow 15430, and 3000 points in 2 games stay under 3086. With no games the score is left alone
// instead of being capped at 0. In the wrapping case the product 2147484137 becomes -2147483159,
// so even a score of 5 is above the cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepairOnRead,
    testing::Values(
        RepairCase{"LostCounter", Record(100, 10, 4, 5), true, Record(100, 10, 4, 6), true, false},
        RepairCase{"SoundRecordUntouched", Record(3000, 2, 1, 1), false, Record(3000, 2, 1, 1), false, false},
        RepairCase{"ScoreCappedOnFirstRead", Record(2000, 1, 1, 0), false, Record(1543, 1, 1, 0), false, true},
        RepairCase{"ScoreKeptOnceFlagged", Record(2000, 1, 1, 0), true, Record(2000, 1, 1, 0), false, false},
        RepairCase{"NoGamesNeverCapped", Record(99999, 0, 0, 0), false, Record(99999, 0, 0, 0), false, false},
        RepairCase{"BothFixesStoredTogether", Record(20000, 10, 4, 5), false, Record(15430, 10, 4, 6), true, true},
        RepairCase{"LargeProductStill32Bit", Record(2'000'000'000, 1'000'000, 0, 1'000'000), false,
                   Record(1'543'000'000, 1'000'000, 0, 1'000'000), false, true},
        // 1391759 × 1543 passes 2^31 - 1 and wraps to a negative cap, as the 32-bit product does.
        RepairCase{"ProductWrapsAt32Bits", Record(5, 1'391'759, 0, 1'391'759), false,
                   Record(-2'147'483'159, 1'391'759, 0, 1'391'759), false, true}),
    [](const testing::TestParamInfo<RepairCase>& i) { return std::string(i.param.name); });

TEST_F(StoreTest, TheScoreCapRunsOnlyAtTheFirstReadOfAStoredRecord) {
  std::optional<PlayerStats> none;
  // Neither an empty record nor a read of an empty store may set the flag, or the first real
  // record would escape the cap.
  GPSC::FixBustedPlayerStats(prefs.store, none);
  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store), std::nullopt);
  EXPECT_EQ(Flag(), 0) << "no record read yet";

  Store(Record(5000, 1, 1, 0));
  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store)->scorePoints, 1543);
  // The same record again, but the flag is now 1, so its 5000 points stay.
  Store(Record(5000, 1, 1, 0));
  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store)->scorePoints, 5000);
  EXPECT_EQ(CountText(log.Entries(), SCORE_FIX), 1u);
}

TEST_F(StoreTest, GetPlayerStatsStoresWhatTheGeneratorGives) {
  int calls = 0;
  // Counts its calls, so the test can tell whether the generator was asked. Giving nothing must
  // also leave nothing stored.
  const auto none = [&]() -> std::optional<PlayerStats> {
    ++calls;
    return std::nullopt;
  };
  EXPECT_EQ(GPSC::GetPlayerStats(prefs.store, none), std::nullopt);
  EXPECT_FALSE(prefs.store.HasKey(GPSC::PLAYER_STATS_KEY));

  // Without a generator argument, a missing record is created as a default one and stored at once.
  EXPECT_EQ(GPSC::GetPlayerStats(prefs.store), PlayerStats{});
  EXPECT_EQ(StoredStatsText(prefs.store), ToJson(PlayerStats{}));

  Store(Record(70, 1, 0, 1));
  EXPECT_EQ(GPSC::GetPlayerStats(prefs.store, none), Record(70, 1, 0, 1));
  EXPECT_EQ(calls, 1) << "a stored record needs no generator";
}

// Values of the three older counters, and whether they are enough to make a record.
struct OldSchemeCase {
  const char* name;
  int32_t gamesTotal, gamesWon, totalScore;
  bool migrated;
};

class OldSchemeMigration : public StoreTest, public testing::WithParamInterface<OldSchemeCase> {};

TEST_P(OldSchemeMigration, BuildsAndStoresARecordOnlyWithAScore) {
  const OldSchemeCase& c = GetParam();
  prefs.store.SetInt(StatisticsController::GAMES_TOTAL_KEY, c.gamesTotal);
  prefs.store.SetInt(StatisticsController::GAMES_WON_KEY, c.gamesWon);
  prefs.store.SetInt(StatisticsController::TOTAL_SCORE_KEY, c.totalScore);

  const std::optional<PlayerStats> got = StatisticsController::LocalPlayerStats(prefs.store);
  if (!c.migrated) {
    // A score of 0 means no migration, even with 7 games counted, and the store must stay without
    // a record.
    EXPECT_EQ(got, std::nullopt);
    EXPECT_FALSE(prefs.store.HasKey(GPSC::PLAYER_STATS_KEY));
    return;
  }
  PlayerStats expected;
  // The id may be drawn at random during the migration. Asking for it afterwards gives the kept
  // number, so it can be compared.
  expected.clientId = std::to_string(StatisticsController::ClientId(prefs.store));
  expected.scorePoints = c.totalScore;
  expected.gamesStarted = c.gamesTotal;
  expected.gamesWon = c.gamesWon;
  // The older counters hold no losses, so they are derived: 12 games with 5 won give 7 lost.
  expected.gamesLost = c.gamesTotal - c.gamesWon;
  EXPECT_EQ(got, expected);
  EXPECT_EQ(StoredStatsText(prefs.store), ToJson(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, OldSchemeMigration,
                         testing::Values(OldSchemeCase{"Counters", 12, 5, 900, true},
                                         OldSchemeCase{"GamesWithoutScore", 7, 0, 0, false},
                                         OldSchemeCase{"Nothing", 0, 0, 0, false}),
                         [](const testing::TestParamInfo<OldSchemeCase>& i) { return std::string(i.param.name); });

TEST_F(StoreTest, ClientIdIsDrawnOnceAndKept) {
  prefs.store.SetInt(StatisticsController::CLIENT_ID_KEY, 4242);
  EXPECT_EQ(StatisticsController::ClientId(prefs.store), 4242);

  prefs.store.DeleteKey(StatisticsController::CLIENT_ID_KEY);
  const int32_t drawn = StatisticsController::ClientId(prefs.store);
  EXPECT_GE(drawn, 0);
  // One below the largest int32_t.
  EXPECT_LE(drawn, 2147483646);
  // The default of -1 lies outside the drawn range, so an id that was not stored fails here.
  EXPECT_EQ(prefs.store.GetInt(StatisticsController::CLIENT_ID_KEY, -1), drawn);
  EXPECT_EQ(StatisticsController::ClientId(prefs.store), drawn);
}

TEST(Guid, IsARandomVersion4GuidText) {
  const std::string a = NewGuidText(), b = NewGuidText();
  EXPECT_TRUE(IsGuidText(a)) << a;
  EXPECT_TRUE(IsGuidText(b)) << b;
  EXPECT_NE(a, b);
}

class BlankClientId : public StoreTest, public testing::WithParamInterface<const char*> {};

// An id of only spaces, tabs or line breaks counts as blank, just like an empty one. The record is
// read back because the id that matters is the stored one.
TEST_P(BlankClientId, GetsAGuidTextAtSave) {
  PlayerStats s = Record(10, 1, 0, 1);
  s.clientId = GetParam();
  GPSC::SaveStats(prefs.store, s);
  const std::string id = GPSC::LocalPlayerStats(prefs.store)->clientId;
  EXPECT_TRUE(IsGuidText(id)) << "'" << id << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlankClientId, testing::Values("", "   ", "\t\n"));

TEST_F(StoreTest, SaveStatsKeepsAClientIdThatIsThere) {
  GPSC::SaveStats(prefs.store, Record(10, 1, 0, 1));
  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store)->clientId, "c");
}

class UnreadableStoredText : public StoreTest, public testing::WithParamInterface<const char*> {};

TEST_P(UnreadableStoredText, IsNoRecordAndIsKeptAsideWhenARecordIsStoredOverIt) {
  const std::string text = GetParam();
  prefs.store.SetString(GPSC::PLAYER_STATS_KEY, text);

  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store), std::nullopt);
  EXPECT_EQ(StatisticsController::LocalPlayerStats(prefs.store), std::nullopt);  // no old counters either
  const auto entries = log.Entries();
  // Stops the test here on a wrong count, since entries[0] is used below.
  ASSERT_EQ(entries.size(), 2u) << "one line per read";
  EXPECT_EQ(entries[0].level, LogLevel::Warning);
  EXPECT_TRUE(entries[0].text.starts_with("The stored player stats are unreadable")) << entries[0].text;
  EXPECT_EQ(StoredStatsText(prefs.store), text);
  // The flag stays unset, so the first readable record can still be capped.
  EXPECT_EQ(Flag(), 0);

  // A game ends as the driver records it: the unreadable text goes aside before the new record.
  PlayerStats s = *GPSC::GetPlayerStats(prefs.store);
  s.gamesStarted += 1;
  s.gamesWon += 1;
  s.scorePoints += 40;
  GPSC::SaveStats(prefs.store, s);
  // A count of 1 shows that play went on from a default record, with nothing taken from the
  // unreadable text.
  EXPECT_EQ(GPSC::LocalPlayerStats(prefs.store)->gamesStarted, 1);
  const std::string aside = std::string(GPSC::PLAYER_STATS_KEY) + ".unreadable";
  EXPECT_EQ(prefs.store.GetString(aside), text);
  EXPECT_TRUE(Has(log.Entries(), LogLevel::Warning, "The unreadable player stats are kept under " + aside));

  // Another unreadable text later does not take the place of the first.
  prefs.store.SetString(GPSC::PLAYER_STATS_KEY, "{\"gamesStarted\":");
  // With the first aside key taken, the second text goes under the same key with ".2" added.
  GPSC::SaveStats(prefs.store, Record(10, 1, 0, 1));
  EXPECT_EQ(StoredStatsText(prefs.store), ToJson(Record(10, 1, 0, 1)));
  EXPECT_EQ(prefs.store.GetString(aside), text);
  EXPECT_EQ(prefs.store.GetString(aside + ".2"), "{\"gamesStarted\":");
}

// The first text is cut off before its closing brace; the others are valid JSON but not objects,
// and must count as unreadable too.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableStoredText, testing::Values("{\"scorePoints\":12", "[1,2]", "\"text\"", "null"));
