/*
 * Pins down the JSON text of the player and leaderboard records and how forgiving their readers
 * are. Writing is compared with exact strings, so key order and spacing count. Reading has three
 * outcomes: a record, no record with an empty error, or no record with an error text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

namespace {

// Each of the eight fields differs from its default, so one lost in writing or reading shows up in
// the comparison. The quote needs escaping, and the ë must pass through unescaped.
PlayerStats Filled() {
  PlayerStats s;
  s.scorePoints = 5'000'000'000;  // beyond 32 bits
  s.advId = "dev\"1";
  s.clientId = "Zoë";
  s.clientVersion = 1;
  s.gamesStarted = 12;
  s.gamesWon = 5;
  s.gamesLost = 7;
  s.lastActivityTimestamp = -3;
  return s;
}

}  // namespace

TEST(PlayerStatsJson, WritesAllEightKeysInOrderCompactly) {
  EXPECT_EQ(ToJson(PlayerStats{}),
            R"({"scorePoints":0,"advId":"","clientId":"","clientVersion":0,"gamesStarted":0,"gamesWon":0,)"
            R"("gamesLost":0,"lastActivityTimestamp":0})");
  EXPECT_EQ(ToJson(Filled()),
            R"({"scorePoints":5000000000,"advId":"dev\"1","clientId":"Zoë","clientVersion":1,"gamesStarted":12,)"
            R"("gamesWon":5,"gamesLost":7,"lastActivityTimestamp":-3})");
}

TEST(PlayerStatsJson, ReadsWhatItWrites) {
  std::string error;
  EXPECT_EQ(PlayerStatsFromJson(ToJson(Filled()), error), Filled());
  EXPECT_EQ(error, "");
}

// The expected record and the error are separate because blank text gives no record and yet is no
// error.
struct LenientCase {
  const char* name;
  const char* text;
  std::optional<PlayerStats> expected;
  bool error;
};

PlayerStats With(int64_t score, const char* clientId, int32_t started) {
  PlayerStats s;
  s.scorePoints = score;
  s.clientId = clientId;
  s.gamesStarted = started;
  return s;
}

class PlayerStatsLenientReading : public testing::TestWithParam<LenientCase> {};

TEST_P(PlayerStatsLenientReading, Reads) {
  const LenientCase& c = GetParam();
  std::string error;
  EXPECT_EQ(PlayerStatsFromJson(c.text, error), c.expected);
  EXPECT_EQ(!error.empty(), c.error) << error;
}

// A bad value costs only its own field. 2147483648 is one more than an int32_t holds and
// 9223372036854775808 one more than an int64_t, so both fields stay 0 instead of being clamped or
// wrapped. Likewise 1.5 is not rounded and "40" is not converted. Text that does not parse to its
// end, or is not an object, gives an error and no record.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerStatsLenientReading,
    testing::Values(
        LenientCase{"AnyKeyOrder", R"({"gamesStarted":3,"clientId":"c","scorePoints":40})", With(40, "c", 3), false},
        LenientCase{"MissingKeysStayDefault", R"({"clientId":"c"})", With(0, "c", 0), false},
        LenientCase{"UnknownKeysIgnored", R"({"scorePoints":40,"extra":{"a":[1,2]},"rank":7})", With(40, "", 0), false},
        LenientCase{"WrongKindsStayDefault", R"({"scorePoints":"40","clientId":5,"gamesStarted":1.5})", With(0, "", 0), false},
        LenientCase{"NullTextIsEmpty", R"({"clientId":null,"scorePoints":9})", With(9, "", 0), false},
        LenientCase{"OutOfRangeStaysDefault", R"({"gamesStarted":2147483648,"scorePoints":9223372036854775808})",
                    With(0, "", 0), false},
        LenientCase{"EmptyTextIsNoRecord", "", std::nullopt, false},
        LenientCase{"WhiteSpaceIsNoRecord", " \n\t", std::nullopt, false},
        LenientCase{"BrokenJson", R"({"scorePoints":)", std::nullopt, true},
        LenientCase{"TrailingGarbage", R"({"scorePoints":1} x)", std::nullopt, true},
        LenientCase{"NotAnObject", "[1,2]", std::nullopt, true},
        LenientCase{"JsonNull", "null", std::nullopt, true}),
    [](const testing::TestParamInfo<LenientCase>& i) { return std::string(i.param.name); });

TEST(LeaderboardStatsJson, WritesFourKeysInOrderAndReadsLeniently) {
  // The values are positional and follow the key order of the JSON below, so reordering the
  // struct's fields would break this.
  const LeaderboardStats s{500, 7, 90, 25};
  EXPECT_EQ(ToJson(s), R"({"points":500,"place":7,"overallPlaces":90,"pointsUntilNextRank":25})");
  std::string error;
  EXPECT_EQ(LeaderboardStatsFromJson(R"({"overallPlaces":90,"place":7,"x":1,"points":500,"pointsUntilNextRank":25})", error), s);
  // Keys that are missing leave their fields at 0.
  EXPECT_EQ(LeaderboardStatsFromJson(R"({"place":3})", error), (LeaderboardStats{0, 3, 0, 0}));
  EXPECT_EQ(LeaderboardStatsFromJson("{place", error), std::nullopt);
  EXPECT_NE(error, "");
}
