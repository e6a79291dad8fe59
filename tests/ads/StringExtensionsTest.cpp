/*
 * Pins the edge cases of the text helpers: masking, blank checks, null handling and random
 * letters. Absent text is tried both as an empty optional and as a null C string, and both must
 * behave like empty text. Counts that are negative or too large are clamped and never cause an
 * error.
 */
#include "util/StringExtensions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using xol::core::StringExtensions;

TEST(StringExtensions, ObfuscateMasksTheMiddleAndClampsTheEnds) {
  struct Case {
    std::optional<std::string> text;
    int plainFirst;
    int plainLast;
    std::string expected;
  };
  // What is masked is the length less both plain ends: "abcde" with 2 and 2 leaves 5 - 4 = 1 star,
  // and the result keeps the length of the text. Text no longer than its plain ends, such as "abc"
  // with 4, comes back unmasked.
  const Case cases[] = {
      {"abcdefghij", 0, 4, "******ghij"},
      {"abc", 0, 4, "abc"},
      {"abcd", 0, 4, "abcd"},
      {"abcde", 0, 4, "*bcde"},
      {"abcde", 2, 2, "ab*de"},
      {"abcde", 3, 3, "abcde"},    // the plain ends overlap: nothing is left to mask
      {"abcdef", -2, -1, "******"},  // negative counts clamp to none in clear
      {"abcdef", 9, 0, "abcdef"},
      {"abcdef", 0, 0, "******"},
      {"", 0, 4, ""},
      {std::nullopt, 0, 4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringExtensions::Obfuscate(c.text, c.plainFirst, c.plainLast), c.expected)
        << c.text.value_or("<absent>") << " " << c.plainFirst << "," << c.plainLast;
  }
  EXPECT_EQ(StringExtensions::Obfuscate(static_cast<const char*>(nullptr), 0, 4), "");
  EXPECT_EQ(StringExtensions::Obfuscate(std::string("ca-app-pub-1234"), 0, 4), "***********1234");
}

TEST(StringExtensions, IsNullOrEmptyTreatsBlanksAsEmpty) {
  struct Case {
    std::optional<std::string> text;
    bool expected;
  };
  // A single character that is not blank is enough to make text count as filled, wherever it
  // stands.
  const Case cases[] = {
      {std::nullopt, true}, {"", true}, {" ", true}, {" \t\r\n ", true}, {"a", false}, {"  a  ", false}, {"\t.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StringExtensions::IsNullOrEmpty(c.text), c.expected) << "'" << c.text.value_or("<absent>") << "'";
  EXPECT_TRUE(StringExtensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(StringExtensions::IsNullOrEmpty("x"));
}

TEST(StringExtensions, NullToEmptyKeepsTextAsItIs) {
  EXPECT_EQ(StringExtensions::NullToEmpty(std::nullopt), "");
  EXPECT_EQ(StringExtensions::NullToEmpty(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(StringExtensions::NullToEmpty(std::string("  a ")), "  a ") << "not trimmed";
}

TEST(StringExtensions, RandomStringDrawsFromAllFiftyTwoLetters) {
  EXPECT_EQ(StringExtensions::RandomString(0), "");
  EXPECT_EQ(StringExtensions::RandomString(-3), "");
  EXPECT_EQ(StringExtensions::ALPHA_CHARS.size(), 52u);

  // 200 letters per possible letter make a missing one practically impossible. Comparing whole
  // sets also catches a character from outside the alphabet.
  const std::string text = StringExtensions::RandomString(52 * 200);
  ASSERT_EQ(text.size(), 52u * 200);
  std::set<char> seen(text.begin(), text.end());
  // A letter missing from 10400 fair draws has odds of about 52 * e^-200: none.
  EXPECT_EQ(seen, std::set<char>(StringExtensions::ALPHA_CHARS.begin(), StringExtensions::ALPHA_CHARS.end()));

  // Two equal strings of 32 letters have odds of 1 in 52^32, so equality would mean a repeated
  // seed.
  EXPECT_NE(StringExtensions::RandomString(32), StringExtensions::RandomString(32)) << "each call seeds afresh";
}
