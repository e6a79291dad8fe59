/*
 * Checks the built-in texts themselves and the way they are looked up. One group of tests walks
 * through the whole table for gaps, untranslated entries and breaches of wording rules, and names
 * the language and key at fault. The other asks I18n for single texts, with the language given or
 * taken from the platform or the environment. Tests that touch the environment do so through a
 * guard object, so later tests see the old value again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <set>
#include <string>

#include "i18n/TextTable.h"
#include "runtime/World.h"

using runtime::Language;

namespace {

std::set<std::string> KeysOf(const TextMap& texts) {
  std::set<std::string> keys;
  for (const auto& [key, text] : texts) keys.insert(key);
  return keys;
}

// Words of the form of a second-person verb that lost its soft sign ("получиш", "хочеш").
bool HasVerbWithoutSoftSign(const std::string& text) {
  // Positions count bytes of UTF-8. In "хочеш положить" a space follows "еш", so the word is
  // reported; in "хочешь" the next byte belongs to "ь" and the search goes on. Only the ending is
  // looked at, so a noun such as "финиш" would be reported too.
  for (const std::string ending : {"иш", "еш", "ёш"})
    for (size_t at = text.find(ending); at != std::string::npos; at = text.find(ending, at + 1)) {
      const size_t after = at + ending.size();
      const bool wordEnds = after == text.size() || std::string(" .,!?:;").find(text[after]) != std::string::npos;
      if (wordEnds) return true;
    }
  return false;
}

// Sets one environment variable for the life of the guard, then restores it.
class EnvironmentVariable {
 public:
  // The name is kept as a pointer and must outlive the guard, as a string literal does. The old
  // value is copied before setenv, which may invalidate what getenv returned. The final 1
  // overwrites an existing value.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentVariable() {
    // A variable that did not exist before is removed, not left behind as an empty one.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly after someone else had changed it.
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  // Without a value the variable was not set, which differs from being set to an empty text.
  std::optional<std::string> old_;
};

}  // namespace

TEST(TextTable, EveryKeyHasATextInAllFourLanguages) {
  const TextTable& table = BuiltInTextTable();
  const Language languages[] = {Language::German, Language::French, Language::English, Language::Russian};
  std::set<std::string> keys;
  // The union over all languages is the yardstick, so a key that exists in just one language shows
  // up as missing in the other three.
  for (const auto& [language, texts] : table) keys.merge(KeysOf(texts));
  for (Language language : languages) {
    ASSERT_TRUE(table.contains(language)) << runtime::LanguageName(language);
    // Faulty keys are collected first, so one run lists them all for a language.
    std::string missing, empty;
    for (const std::string& key : keys) {
      const auto found = table.at(language).find(key);
      if (found == table.at(language).end()) missing += " " + key;
      else if (found->second.empty()) empty += " " + key;
    }
    EXPECT_EQ(missing, "") << runtime::LanguageName(language) << " lacks these keys";
    EXPECT_EQ(empty, "") << runtime::LanguageName(language) << " has empty texts for these keys";
  }
  // Together with the checks above this rules out a fifth language in the table.
  EXPECT_EQ(table.size(), std::size(languages));
}

TEST(TextTable, NoLanguageShowsTheEnglishTextButForSharedWords) {
  // Names and words the languages share; anything else equal to English was left untranslated.
  const std::set<std::pair<Language, std::string>> shared = {
      {Language::German, "other_apps"}, {Language::French, "other_apps"}, {Language::Russian, "other_apps"},
      {Language::German, "ok"},         {Language::French, "menu"},        {Language::French, "volume"},
      {Language::German, "speed_normal"}};
  const TextTable& table = BuiltInTextTable();
  const TextMap& english = table.at(Language::English);
  for (const auto& [language, texts] : table) {
    if (language == Language::English) continue;
    for (const auto& [key, text] : texts) {
      // An entry in the list permits the same text but does not demand it. at throws if English
      // lacks the key, which also fails the test.
      if (!shared.contains({language, key})) {
        EXPECT_NE(text, english.at(key)) << runtime::LanguageName(language) << " " << key << " is the English text";
      }
    }
  }
}

TEST(TextTable, RussianVerbsKeepTheirSoftSign) {
  // The detector is tried on a wrong and a right sentence first; one that never matched would let
  // every text pass.
  EXPECT_TRUE(HasVerbWithoutSoftSign("куда хочеш положить"));
  EXPECT_FALSE(HasVerbWithoutSoftSign("куда хочешь положить"));
  for (const auto& [key, text] : BuiltInTextTable().at(Language::Russian))
    EXPECT_FALSE(HasVerbWithoutSoftSign(text)) << key << ": " << text;
}

TEST(TextTable, TextsAreKeptExactly) {
  struct Case {
    Language language;
    const char* key;
    const char* text;
  };
  // Spaces at the end of a caption count, and so do the no-break spaces that French has before a
  // colon or an exclamation mark.
  const Case cases[] = {
      {Language::German, "number_of_players", "Anzahl der Spieler: "},
      {Language::German, "game_winner", "Gewinner: "},
      {Language::German, "menu", "Menü"},
      {Language::German, "undo", "Zurück"},
      {Language::French, "difficulty", "Niveau de difficulté\u00a0: "},
      {Language::French, "ok", "D'accord"},
      {Language::French, "game_won", "Vous avez gagné la partie\u00a0!"},
      {Language::English, "difficulty", "Difficulty: "},
      {Language::English, "game_winner", "Game winner: "},
      {Language::Russian, "rewarded_video", "После рекламного ролика ты получишь джокер в подарок."},
      {Language::Russian, "total_players", "Всего игроков"},
      {Language::French, "default_player_name", "Joueur"},
      {Language::Russian, "number_of_players", "Сколько игроков: "},
      {Language::Russian, "world_rank", "Твоё место в рейтинге"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(I18n::GetI18nString(c.key, c.language), c.text) << runtime::LanguageName(c.language) << " " << c.key;
}

TEST(TextTable, OtherLanguagesShowEnglishAndUnknownKeysShowThemselves) {
  struct Case {
    Language language;
    const char* key;
    const char* shown;
  };
  // Unlike the I18nText component, the lookup does not trim: " new_game " with its spaces is an
  // unknown key and comes back unchanged.
  const Case cases[] = {
      {Language::German, "new_game", "Neues Spiel"},
      {Language::Spanish, "new_game", "New Game"},
      {Language::Unknown, "game_won", "You won the game!"},
      {Language::German, "Joker", "Joker"},
      {Language::Spanish, "no_such_key", "no_such_key"},
      {Language::English, " new_game ", " new_game "},
      {Language::English, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(I18n::GetI18nString(c.key, c.language), c.shown) << runtime::LanguageName(c.language) << " " << c.key;
}

// This fails as soon as a text is spelled exactly like a key that has a different text in the same
// language.
TEST(TextTable, ATranslatedTextLooksUpAsItself) {
  // A localised label may be translated again; its text must not be taken for a key.
  for (const auto& [language, texts] : BuiltInTextTable())
    for (const auto& [key, text] : texts) EXPECT_EQ(I18n::GetI18nString(text, language), text) << key;
}

TEST(SystemLanguage, ComesFromTheWorldsPlatformWhenThereIsOne) {
  // The environment says French throughout, so German can only come from the world's platform.
  const EnvironmentVariable french("LC_ALL", "fr_FR.UTF-8");
  {
    // The block ends the world's life. The lookups after it have no platform to ask and fall back
    // to the environment, which also shows that the first answer was not kept.
    runtime::World world;
    world.GetPlatform().languageOverride = "de";
    EXPECT_EQ(I18n::SystemLanguage(), Language::German);
    EXPECT_EQ(I18n::GetI18nString("new_game"), "Neues Spiel");
  }
  EXPECT_EQ(I18n::SystemLanguage(), Language::French);
  EXPECT_EQ(I18n::GetI18nString("new_game"), "Nouvelle partie");
  EXPECT_EQ(I18n::GetI18nString("game_lost"), "Un autre joueur a gagné\u00a0!");
}

TEST(SystemLanguage, AnyOtherLanguageShowsEnglish) {
  const EnvironmentVariable spanish("LC_ALL", "es_ES.UTF-8");
  // The language is still reported as Spanish; only the texts fall back to English.
  EXPECT_EQ(I18n::SystemLanguage(), Language::Spanish);
  EXPECT_EQ(I18n::GetI18nString("new_game"), "New Game");
}

// One name for each thing within a language: the tips, the hint line, the dialogs and the rules
// call the piles and the turn by the same words, so a player never wonders whether two are one.
TEST(TextTable, EachLanguageKeepsOneWordForEachThing) {
  struct Case {
    Language language;
    const char* avoided;  // the other word for a thing that has its own name already
    const char* why;
  };
  // The search respects case and also matches inside words, so a stem such as "колод" catches its
  // inflected forms. The leading space in two entries lets a text begin with those words.
  const Case cases[] = {
      {Language::English, "Building pile", "the middle piles are build piles"},
      {Language::English, "building pile", "the middle piles are build piles"},
      {Language::English, " Stock pile", "stock pile is no name of its own"},
      {Language::English, " Discard pile", "discard pile is no name of its own"},
      {Language::English, "help pile", "the own piles are discard piles"},
      {Language::English, "Score points", "the points are the player's"},
      {Language::German, "Runde", "a turn is a Zug"},
      {Language::Russian, "сбросов", "the middle piles are центральные стопки"},
      {Language::Russian, "колод", "the own pile is своя стопка"},
      {Language::Russian, "сбрось", "the turn ends by laying a card, not discarding it"},
  };
  for (const Case& c : cases)
    for (const auto& [key, text] : BuiltInTextTable().at(c.language))
      EXPECT_EQ(text.find(c.avoided), std::string::npos)
          << runtime::LanguageName(c.language) << " " << key << " says \"" << c.avoided << "\": " << c.why;
}

TEST(TextTable, GermanWritesDuInSmallLettersWithinASentence) {
  for (const auto& [key, text] : BuiltInTextTable().at(Language::German))
    for (const std::string word : {" Du ", " Dir ", " Dich ", " Dein", ", Du"}) {
      // The position found is that of the leading space or comma. For " Du " the last character
      // before the spaces decides: after "." the capital is right, after a letter it is not. For
      // ", Du" that character is the comma itself, so it always fails.
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // After the end of a sentence a capital is right.
        const size_t before = text.find_last_not_of(' ', at);
        const bool startsSentence = before != std::string::npos && std::string(".!?:\n").find(text[before]) != std::string::npos;
        // The excerpt begins up to 20 bytes before the match; the comparison keeps the unsigned
        // subtraction from wrapping around near the start.
        EXPECT_TRUE(startsSentence) << key << ": \"" << text.substr(at > 20 ? at - 20 : 0, 50) << "\"";
      }
    }
}

TEST(TextTable, SentencesEndWithTheirStop) {
  for (const char* key : {"rewarded_video", "help_pile_hint", "refused_help", "refused_fit", "refused_fit_empty", "rate_prompt",
                          "consent_text", "tut_1", "tut_2", "tut_3", "tut_4", "tut_5", "new_version", "no_rank"})
    for (const auto& [language, texts] : BuiltInTextTable()) {
      const std::string& text = texts.at(key);
      // back must not be called on an empty string, so this check has to stop the test first.
      ASSERT_FALSE(text.empty());
      // The very last byte has to be the stop, so a space or line break after it fails as well.
      EXPECT_NE(std::string(".!?").find(text.back()), std::string::npos) << runtime::LanguageName(language) << " " << key << ": " << text;
    }
}

// The end dialogs show the human player's points beside the winner's name: the caption says whose.
TEST(TextTable, ThePointsCaptionSaysTheyAreThePlayers) {
  // Only the opening word is fixed for each language; the rest of the caption may be reworded
  // freely.
  const std::pair<Language, const char*> owners[] = {
      {Language::German, "Deine"}, {Language::French, "Vos"}, {Language::English, "Your"}, {Language::Russian, "Твои"}};
  for (const auto& [language, owner] : owners)
    EXPECT_TRUE(I18n::GetI18nString("total_score", language).starts_with(owner)) << runtime::LanguageName(language);
}
