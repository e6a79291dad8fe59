#include "i18n/TextTable.h"

#include <array>

#include "i18n/HelpTexts.h"
#include "runtime/World.h"

namespace {

// A key the language has no text for.
constexpr const char* ABSENT = nullptr;

struct Row {
  const char* key;
  const char* german;
  const char* french;
  const char* english;
  const char* russian;
};

// Several texts end in ": " on purpose: the label writes a value after them.
constexpr Row ROWS[] = {
    // key, German, French, English, Russian
    {"game_lost", "Anderer Spieler hat gewonnen!", ABSENT, "Another player won the game!", "Твой противник выиграл!"},
    {"game_won", "Du hast das Spiel gewonnen!", ABSENT, "You won the game!", "Ты выиграл!"},
    {"new_game", "Neues Spiel", "Nouveau jeu", "New Game", "Новая игра"},
    {"resume_game", "Gespeichertes Spiel", "Partie sauvegardée", "Continue Game", "Продолжить игру"},
    {"game_statistics", "Spielstatistiken", "Statistiques du jeu", "Game statistics", "Твоя статистика"},
    {"games_total", "Gespielte Spiele", "Jeux", "Total games:", "Всего игр"},
    {"games_won", "Spiele gewonnen", "Jeux gagnés", "Games won", "Выиграно"},
    {"games_lost", "Spiele verloren", "Jeux perdus", "Games lost", "Проиграно"},
    {"total_score", "Deine Punkte", "Total des points de jeu", "Score points", "Всего пунктов"},
    {"world_rank", "Dein Rang", "Ton rang", "Your rank", "Твоё место в рейтинге"},
    {"total_players", "Gesamtzahl der Spieler", "Joueurs au total", "Total players", ABSENT},
    {"menu", "Haupmenü", "Menu", "Menu", "Меню"},
    {"play", "Spielen", "Jouer", "Play", "Играть"},
    {"complete_phase", "Phase ablegen?", "Est la phase prêt?", "Complete phase?", ABSENT},
    {"yes", "Ja", "Oui", "Yes", "Да"},
    {"ok", "Ok", "D'accord", "Ok", "Ok"},
    {"cancel", "Abbrechen", "Annuler", "Cancel", "Отменить"},
    {"get_joker", "Joker holen", "Obtenez le joker", "Get joker", "Получить джокер"},
    {"rewarded_video", "Nach einem Werbevideo wird Dir ein Joker geschenkt", "Après la vidéo publicitaire, vous recevrez un joker", "After the advertising video you will be given a joker", "После рекламного ролика получиш джокер в подарок"},
    {"game_winner", "Gewinner: ", "Vainqueur du jeu: ", "Game winner: ", ABSENT},
    {"undo", "Undo", "Annuler", "Undo", "Вернуть"},
    {"number_of_players", "Anzahl der Spieler: ", "Nombre de joueurs: ", "Number of players: ", "Сколько игроков: "},
    {"difficulty", "Schwierigkeit: ", "Niveau de difficulté: ", ABSENT, ABSENT},
    {"easy", "Leicht", "Facile", "Easy", "Легко"},
    {"hard", "Schwierig", "Difficile", "Hard", "Сложно"},
    {"stock_pile_size", "Stapelgröße:", "La taille des stocks:", "Stock pile size:", "Количество карт в колоде:"},
    {"rate_game", "Spiel bewerten", "Noter l'application", "Rate the app", "Оцени игру"},
    {"other_apps", "Korvel", "Korvel", "Korvel", ABSENT},
    {"player_name", "Spielername", "Nom de joueur", "Player name", "Имя игрока"},
    {"tut_1", "Um Karte zu verschieben, berühre zuerst die Karte und dann den Zielstapel.", ABSENT, "To move the card, first touch the card and then the destination pile.", "Чтобы положить карту коснись её и потом стопку куда хочеш положить."},
    {"tut_2", "Wer als erster Spieler die Karten seines Spielerstapels abgelegt hat, ist der Sieger. Karten dürfen vom Spielerstapel nur auf Ablegestapel in der Mitte des Tisches abgelegt werden.", ABSENT, "The object of the game is to empty your entire Stock pile. You can play cards from Stock pile only onto Building piles in the middle of game field in sequential order.", "Цель игры - избавиться от твоей стопки карт. Кто первый это сделает - тот и выиграл. С твоей стопки можно класть только на сбросовые стопки в середине стола в возрастающем порядке."},
    {"tut_3", "Ablagestapel werden gebildet, indem auf ihnen Karten in der Reihenfolge 1 bis 12 abgelegt werden. 'J'-Karten haben die Funktion von Jokern. Sie können jede gewünschte Zahl darstellen.", ABSENT, "The shared play area has four Building piles, which must be started using either a '1' card or a 'J'.", "Первая карта в сбросовой стопке должна быть '1' или джокер 'J'."},
    {"tut_4", "Ein Spieler kann in einer Runde so viele Karten ablegen wie möglich. Für die Aufbau der Ablagestapel können Karten vom Spielerstapel, Handkarten oder Hilfsstapel verwendet werden.", ABSENT, "Each turn the active player plays on the Building piles. Lay either the next card in sequential order or a wild 'J' card, using either cards in hand, the top card of your Stock pile, or the top card of any of your four Discard piles.", "В центре стола выкладываются карты в стопки, начиная с единицы. Каждый игрок в свой ход продолжает эти стопки, всего их может быть четыре. За ход можно выкладывать любое количество."},
    {"tut_5", "Spielerrunde wird beendet wenn eine der Handkarten auf beliebigen Hilfstapel abgelegt wird. Die Reihenfolge der auf die Hilfsstapel abgelegten Karten ist hierbei unerheblich. Danach ist nächster Spieler dran.", ABSENT, "When no more plays are available, discard one card to any Discard pile and play passes to the next player", "Ход игрока заканчивается сбрасыванием любой карты с руки в одну из вспомогательных стопок справа от игрока."},
    {"points_until_level_up", "Punkte bis zum Rangaufstieg", "Points jusqu'au niveau supérieur", "Points until rank up", "Пункты до следующего ранга"},
    {"joker_video", "1 Joker (Werbevideo)", "1 Joker (watch ad)", "1 Joker (watch ad)", "1 Joker (watch ad)"},
    {"help_text", HELP_TEXT_GERMAN, HELP_TEXT_FRENCH, HELP_TEXT_ENGLISH, HELP_TEXT_RUSSIAN},
};

TextTable Build() {
  TextTable table;
  for (const Row& row : ROWS) {
    const std::array<std::pair<runtime::Language, const char*>, 4> texts{{
        {runtime::Language::German, row.german},
        {runtime::Language::French, row.french},
        {runtime::Language::English, row.english},
        {runtime::Language::Russian, row.russian},
    }};
    for (const auto& [language, text] : texts)
      if (text != ABSENT) table[language].emplace(row.key, text);
  }
  return table;
}

}  // namespace

const TextTable& BuiltInTextTable() {
  static const TextTable table = Build();
  return table;
}

std::string I18n::GetI18nString(std::string_view key) { return GetI18nString(key, SystemLanguage()); }

std::string I18n::GetI18nString(std::string_view key, runtime::Language language) {
  const TextTable& table = BuiltInTextTable();
  const TextMap& english = table.at(runtime::Language::English);
  const auto chosen = table.find(language);
  const TextMap& texts = chosen != table.end() ? chosen->second : english;
  if (const auto found = texts.find(key); found != texts.end()) return found->second;
  if (const auto found = english.find(key); found != english.end()) return found->second;
  return std::string(key);
}

runtime::Language I18n::SystemLanguage() {
  if (runtime::World::Exists()) return runtime::World::Current().GetPlatform().DeviceLanguage();
  // Without a world, a platform of default settings reads the language from the environment.
  static const runtime::Platform defaults;
  return defaults.DeviceLanguage();
}
