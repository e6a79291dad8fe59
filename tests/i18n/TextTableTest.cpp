#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <set>
#include <string>

#include "i18n/TextTable.h"
#include "runtime/World.h"

using runtime::Language;

namespace {

const std::set<std::string> ALL_KEYS = {
    "game_lost", "game_won", "new_game", "resume_game", "game_statistics", "games_total", "games_won",
    "games_lost", "total_score", "world_rank", "total_players", "menu", "play", "complete_phase", "yes", "ok",
    "cancel", "get_joker", "rewarded_video", "game_winner", "undo", "number_of_players", "difficulty", "easy",
    "hard", "stock_pile_size", "rate_game", "other_apps", "player_name", "tut_1", "tut_2", "tut_3", "tut_4",
    "tut_5", "points_until_level_up", "joker_video", "help_text"};

std::set<std::string> KeysOf(const TextMap& texts) {
  std::set<std::string> keys;
  for (const auto& [key, text] : texts) keys.insert(key);
  return keys;
}

std::set<std::string> AllKeysWithout(std::set<std::string> absent) {
  std::set<std::string> keys;
  for (const std::string& key : ALL_KEYS)
    if (!absent.contains(key)) keys.insert(key);
  return keys;
}

// Sets one environment variable for the life of the guard, then restores it.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(TextTable, EachLanguageHasEveryKeyButThoseItLacks) {
  const std::pair<Language, std::set<std::string>> cases[] = {
      {Language::German, {}},
      {Language::French, {"game_lost", "game_won", "tut_1", "tut_2", "tut_3", "tut_4", "tut_5"}},
      {Language::English, {"difficulty"}},
      {Language::Russian, {"total_players", "complete_phase", "game_winner", "difficulty", "other_apps"}},
  };
  const TextTable& table = BuiltInTextTable();
  EXPECT_EQ(table.size(), std::size(cases));
  for (const auto& [language, absent] : cases) {
    ASSERT_TRUE(table.contains(language)) << runtime::LanguageName(language);
    EXPECT_EQ(KeysOf(table.at(language)), AllKeysWithout(absent)) << runtime::LanguageName(language);
  }
}

TEST(TextTable, TextsAreKeptExactly) {
  struct Case {
    Language language;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {Language::German, "number_of_players", "Anzahl der Spieler: "},
      {Language::German, "game_winner", "Gewinner: "},
      {Language::German, "menu", "Haupmenü"},
      {Language::French, "difficulty", "Niveau de difficulté: "},
      {Language::French, "ok", "D'accord"},
      {Language::French, "joker_video", "1 Joker (watch ad)"},
      {Language::English, "games_total", "Total games:"},
      {Language::English, "game_winner", "Game winner: "},
      {Language::English, "tut_5",
       "When no more plays are available, discard one card to any Discard pile and play passes to the next player"},
      {Language::Russian, "number_of_players", "Сколько игроков: "},
      {Language::Russian, "world_rank", "Твоё место в рейтинге"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(I18n::GetI18nString(c.key, c.language), c.text) << runtime::LanguageName(c.language) << " " << c.key;
}

TEST(TextTable, MissingTextsFallBackToEnglishThenToTheKey) {
  struct Case {
    Language language;
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {Language::German, "new_game", "Neues Spiel"},
      {Language::French, "game_lost", "Another player won the game!"},
      {Language::French, "tut_1", "To move the card, first touch the card and then the destination pile."},
      {Language::Russian, "total_players", "Total players"},
      {Language::Russian, "other_apps", "Korvel"},
      {Language::English, "difficulty", "difficulty"},
      {Language::Russian, "difficulty", "difficulty"},
      {Language::Spanish, "new_game", "New Game"},
      {Language::Unknown, "game_won", "You won the game!"},
      {Language::Spanish, "difficulty", "difficulty"},
      {Language::German, "Joker", "Joker"},
      {Language::English, " new_game ", " new_game "},
      {Language::English, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(I18n::GetI18nString(c.key, c.language), c.shown) << runtime::LanguageName(c.language) << " " << c.key;
}

TEST(TextTable, ATranslatedTextLooksUpAsItself) {
  // A localised label may be translated again; its text must not be taken for a key.
  for (const auto& [language, texts] : BuiltInTextTable())
    for (const auto& [key, text] : texts) EXPECT_EQ(I18n::GetI18nString(text, language), text) << key;
}

TEST(SystemLanguage, ComesFromTheWorldsPlatformWhenThereIsOne) {
  const EnvironmentVariable french("LC_ALL", "fr_FR.UTF-8");
  {
    runtime::World world;
    world.GetPlatform().languageOverride = "de";
    EXPECT_EQ(I18n::SystemLanguage(), Language::German);
    EXPECT_EQ(I18n::GetI18nString("new_game"), "Neues Spiel");
  }
  EXPECT_EQ(I18n::SystemLanguage(), Language::French);
  EXPECT_EQ(I18n::GetI18nString("new_game"), "Nouveau jeu");
  EXPECT_EQ(I18n::GetI18nString("game_lost"), "Another player won the game!");
}

TEST(SystemLanguage, AnyOtherLanguageShowsEnglish) {
  const EnvironmentVariable spanish("LC_ALL", "es_ES.UTF-8");
  EXPECT_EQ(I18n::SystemLanguage(), Language::Spanish);
  EXPECT_EQ(I18n::GetI18nString("new_game"), "New Game");
}
