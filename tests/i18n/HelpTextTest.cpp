/*
 * Checks the built-in help texts by their shape: title, heading sizes, approximate length, bullets
 * and a few telltale words. The wording can be edited freely as long as these marks stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "i18n/TextTable.h"

using runtime::Language;

namespace {

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "è" count
// once. With size() the Russian text would measure nearly double.
size_t CodePoints(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Counts matches that do not overlap, so "aa" occurs once in "aaa". The part must not be empty,
// because the search moves on by its length.
size_t Count(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace

TEST(HelpText, EachLanguageOpensWithItsTitleAndHasSectionHeadingsLargerThanTheBody) {
  struct Case {
    Language language;
    const char* heading;
    double length;
  };
  // Lengths are in code points and may be off by 15 percent: the English text passes from 1377 to
  // 1863.
  const Case cases[] = {
      {Language::German, "Spielregeln", 2540},
      {Language::French, "Règles du jeu", 1810},
      {Language::English, "Game rules", 1620},
      {Language::Russian, "Правила игры", 1760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(runtime::LanguageName(c.language));
    const std::string text = BuiltInTextTable().at(c.language).at("help_text");
    EXPECT_TRUE(text.starts_with(std::string("<size=30>") + c.heading + "</size>\n")) << text.substr(0, 40);
    EXPECT_NEAR(static_cast<double>(CodePoints(text)), c.length, 0.15 * c.length);
    EXPECT_NE(text.find("\n\n"), std::string::npos) << "no empty line between sections";
    EXPECT_FALSE(text.ends_with("\n"));
    // Every section after the first empty line opens with a heading of its own size.
    size_t sections = 0;
    // Searching on from at + 2 steps over the empty line just found and lands on the text that
    // must open with a heading.
    for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2)) {
      ++sections;
      EXPECT_EQ(text.compare(at + 2, 9, "<size=26>"), 0) << text.substr(at + 2, 40);
    }
    EXPECT_GE(sections, 3u);
  }
}

TEST(HelpText, GermanListsTheThreeSourcesAsBullets) {
  // The newline in the pattern ties the star to the start of a line, so a star inside a sentence
  // is not counted.
  EXPECT_EQ(Count(BuiltInTextTable().at(Language::German).at("help_text"), "\n * "), 3u);
}

TEST(HelpText, TheFrenchRulesAreWrittenInFrench) {
  const std::string french = BuiltInTextTable().at(Language::French).at("help_text");
  // The spaces keep these from matching inside French words; " card" has none at its end, so it
  // catches "cards" too.
  for (const char* english : {" the ", " turn ", " card"}) EXPECT_EQ(french.find(english), std::string::npos) << english;
  for (const char* word : {"talon", "piles centrales", "piles d'appoint", "joker"})
    EXPECT_NE(french.find(word), std::string::npos) << word;
}
