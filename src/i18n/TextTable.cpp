/*
 * Turns a text key into its wording in a language, from a table compiled into the program. The
 * literal rows are regrouped once, on first use, into one map per language, and the lookups then
 * only read that shared table. A lookup goes from the requested language to English and at last to
 * the key itself, so the caller gets a string even for an unknown key. When no language is named,
 * the one of the running world's platform is used, or that of a default platform while there is no
 * world.
 */
#include "i18n/TextTable.h"

#include <array>

#include "i18n/HelpTexts.h"
#include "runtime/World.h"

namespace {

// A key the language has no text for.
constexpr const char* ABSENT = nullptr;

// One key with its wording in each language. The rows are filled by position and all five fields
// have the same type, so a swapped pair of texts or a reordered field still compiles and shows up
// only as the wrong language on screen. Pointers rather than strings keep the rows constexpr: they
// need no construction at run time, and an entry can name an array defined elsewhere, as the
// help_text row does.
struct Row {
  // Should be unique among the rows: Build fills the maps with emplace, which does not overwrite,
  // so of two rows with the same key the later one's text is silently dropped in each language
  // where the earlier one has a text.
  const char* key;
  const char* german;
  const char* french;
  // Also the fallback for the other three languages and for a language that has no column, so a
  // row without an English text can end up showing its bare key.
  const char* english;
  const char* russian;
};

// Several texts end in ": " on purpose: the label writes a value after them.
// French puts a no-break space before ":", "?" and "!".
constexpr Row ROWS[] = {
    // key, German, French, English, Russian
    {"game_lost", "Ein Mitspieler hat gewonnen!", "Un autre joueur a gagné\u00a0!", "Another player won the game!", "Твой противник выиграл!"},
    {"game_won", "Du hast das Spiel gewonnen!", "Vous avez gagné la partie\u00a0!", "You won the game!", "Ты выиграл!"},
    {"new_game", "Neues Spiel", "Nouvelle partie", "New Game", "Новая игра"},
    {"resume_game", "Gespeichertes Spiel", "Partie sauvegardée", "Continue Game", "Продолжить игру"},
    {"game_statistics", "Spielstatistiken", "Statistiques du jeu", "Game statistics", "Твоя статистика"},
    {"games_total", "Gespielte Spiele", "Parties jouées", "Total games", "Всего игр"},
    {"games_won", "Spiele gewonnen", "Parties gagnées", "Games won", "Выиграно"},
    {"games_lost", "Spiele verloren", "Parties perdues", "Games lost", "Проиграно"},
    {"total_score", "Deine Punkte", "Vos points", "Your points", "Твои очки"},
    {"world_rank", "Dein Rang", "Votre rang", "Your rank", "Твоё место в рейтинге"},
    {"total_players", "Gesamtzahl der Spieler", "Joueurs au total", "Total players", "Всего игроков"},
    {"menu", "Menü", "Menu", "Menu", "Меню"},
    {"play", "Spielen", "Jouer", "Play", "Играть"},
    {"complete_phase", "Phase ablegen?", "Terminer la phase\u00a0?", "Complete phase?", "Завершить фазу?"},
    {"yes", "Ja", "Oui", "Yes", "Да"},
    {"ok", "OK", "D'accord", "OK", "ОК"},
    {"cancel", "Abbrechen", "Annuler", "Cancel", "Отменить"},
    {"get_joker", "Joker holen", "Un joker", "Get joker", "+1 джокер"},
    {"rewarded_video", "Nach einem Werbevideo wird dir ein Joker geschenkt.", "Après la vidéo publicitaire, vous recevrez un joker.", "After the advertising video you will be given a joker.", "После рекламного ролика ты получишь джокер в подарок."},
    {"game_winner", "Gewinner: ", "Vainqueur\u00a0: ", "Game winner: ", "Победитель: "},
    {"undo", "Zurück", "Annuler", "Undo", "Вернуть"},
    {"your_turn", "Du bist am Zug", "À vous de jouer", "Your turn", "Твой ход"},
    {"help_pile_hint", "Handkarte auf Hilfsstapel beendet den Zug.", "Carte de la main en appoint\u00a0: fin du tour.", "A hand card on a discard pile ends your turn.", "С руки на вспомогательную — конец хода."},
    {"refused_fit", "Eine {card} kommt auf einen Stapel mit {count} Karten.", "Un {card} se pose sur une pile de {count} cartes.", "A {card} goes on a pile that holds {count} cards.", "{card} кладётся на стопку из {count} карт."},
    {"refused_fit_an", "Eine {card} kommt auf einen Stapel mit {count} Karten.", "Un {card} se pose sur une pile de {count} cartes.", "An {card} goes on a pile that holds {count} cards.", "{card} кладётся на стопку из {count} карт."},
    {"refused_fit_one", "Eine {card} kommt auf einen Stapel mit 1 Karte.", "Un {card} se pose sur une pile d'une carte.", "A {card} goes on a pile that holds 1 card.", "{card} кладётся на стопку из 1 карты."},
    {"refused_fit_empty", "Eine 1 beginnt einen leeren Stapel.", "Un 1 commence une pile vide.", "A 1 starts an empty pile.", "Пустую стопку начинает 1."},
    {"refused_help", "Auf Hilfsstapel kommt nur eine Handkarte.", "Seule une carte de la main va en appoint.", "Only a hand card goes on a discard pile.", "Сюда кладут только карту с руки."},
    {"number_of_players", "Anzahl der Spieler: ", "Nombre de joueurs\u00a0: ", "Number of players: ", "Сколько игроков: "},
    {"difficulty", "Schwierigkeit: ", "Niveau de difficulté\u00a0: ", "Difficulty: ", "Сложность: "},
    {"easy", "Leicht", "Facile", "Easy", "Легко"},
    {"hard", "Schwierig", "Difficile", "Hard", "Сложно"},
    {"stock_pile_size", "Stapelgröße:", "Taille du talon\u00a0:", "Stock pile size:", "Карт в своей стопке:"},
    {"rate_game", "Spiel bewerten", "Noter le jeu", "Rate the app", "Оцени игру"},
    {"other_apps", "Korvel", "Korvel", "Korvel", "Korvel"},
    {"other_game_hint", "Unser anderes Spiel", "Notre autre jeu", "Try our other game", "Наша другая игра"},
    {"player_name", "Spielername", "Nom du joueur", "Player name", "Имя игрока"},
    {"tut_1", "Um eine Karte zu verschieben, berühre zuerst die Karte und dann den Zielstapel.", "Pour déplacer une carte, touchez d'abord la carte, puis la pile où vous voulez la poser.", "To move a card, first touch the card and then the destination pile.", "Чтобы положить карту, коснись её, а потом стопки, куда хочешь её положить."},
    {"tut_2", "Wer als erster Spieler alle Karten seines Spielerstapels abgelegt hat, ist der Sieger. Karten vom Spielerstapel dürfen nur auf die Ablagestapel in der Mitte des Tisches gelegt werden.", "Le premier joueur qui a posé toutes les cartes de son talon gagne la partie. Les cartes du talon ne se posent que sur les piles centrales, au milieu de la table, dans l'ordre croissant.", "The object of the game is to empty your entire stock pile. You can play cards from the stock pile only onto the build piles in the middle of the table, in sequential order.", "Цель игры — избавиться от своей стопки карт. Кто первым это сделает, тот и выиграл. Со своей стопки можно класть карты только на центральные стопки в середине стола, по возрастанию."},
    {"tut_3", "Die Ablagestapel werden gebildet, indem auf ihnen Karten in der Reihenfolge 1 bis 12 abgelegt werden. 'J'-Karten sind Joker: Sie können jede gewünschte Zahl darstellen.", "Les quatre piles centrales commencent par un '1' ou un 'J' et montent ensuite jusqu'à 12. Les cartes 'J' sont des jokers\u00a0: elles remplacent n'importe quel nombre.", "The shared play area has four build piles, which must be started using either a '1' card or a 'J'.", "Первая карта в центральной стопке должна быть '1' или джокер 'J'."},
    {"tut_4", "Ein Spieler kann in seinem Zug so viele Karten ablegen wie möglich. Für den Aufbau der Ablagestapel können Karten vom Spielerstapel, Handkarten oder Karten der Hilfsstapel verwendet werden.", "À chaque tour, posez autant de cartes que possible sur les piles centrales\u00a0: les cartes de votre main, la carte du dessus de votre talon ou celle de l'une de vos piles d'appoint.", "Each turn the active player plays on the build piles. Lay either the next card in sequential order or a wild 'J' card, using either cards in hand, the top card of your stock pile, or the top card of any of your four discard piles.", "В центре стола карты выкладываются в стопки, начиная с единицы. Каждый игрок в свой ход продолжает эти стопки, всего их может быть четыре. За ход можно выложить сколько угодно карт."},
    {"tut_5", "Der Zug eines Spielers endet, wenn er eine seiner Handkarten auf einen beliebigen Hilfsstapel legt. Die Reihenfolge der Karten auf den Hilfsstapeln ist dabei unerheblich. Danach ist der nächste Spieler dran.", "Votre tour se termine quand vous posez une carte de votre main sur l'une de vos piles d'appoint, dans n'importe quel ordre. C'est ensuite au joueur suivant.", "When no more plays are available, discard one hand card to any of your discard piles and play passes to the next player.", "Ход игрока заканчивается, когда он кладёт любую карту с руки на одну из своих вспомогательных стопок справа от себя."},
    {"points_until_level_up", "Punkte bis zum Rangaufstieg", "Points jusqu'au rang suivant", "Points until rank up", "Очков до следующего ранга"},
    {"joker_video", "1 Joker (Werbevideo)", "1 joker (vidéo publicitaire)", "1 Joker (watch ad)", "1 джокер (реклама)"},
    // Shown at the table while the player has not typed a name.
    {"default_player_name", "Spieler", "Joueur", "Player", "Игрок"},
    {"play_again", "Noch einmal", "Rejouer", "Play again", "Ещё раз"},
    {"skip", "Überspringen", "Passer", "Skip", "Пропустить"},
    // The captions and notices of the screens around the table.
    {"title", "Kartenspiel", "Jeu de cartes", "Card game", "Карточная игра"},
    {"tagline", "Leere deinen Spielerstapel als Erster!", "Videz votre talon avant les autres\u00a0!", "Be the first to empty your stock pile!", "Избавься от своей стопки первым!"},
    {"settings", "Einstellungen", "Réglages", "Settings", "Настройки"},
    {"rules", "Spielregeln", "Règles", "Rules", "Правила"},
    {"exit", "Beenden", "Quitter", "Exit", "Выход"},
    {"background", "Tischbild", "Image de la table", "Table picture", "Фон стола"},
    {"tint", "Farbton", "Teinte", "Tint", "Оттенок"},
    {"rate_prompt", "Gefällt dir das Spiel? Eine Bewertung im Store hilft uns sehr.", "Le jeu vous plaît\u00a0? Une note dans la boutique nous aide beaucoup.", "Do you enjoy the game? A rating in the store helps us a lot.", "Нравится игра? Оценка в магазине нам очень поможет."},
    {"new_version", "Eine neue Version des Spiels ist da!", "Une nouvelle version du jeu est disponible\u00a0!", "A new version of the game is available!", "Вышла новая версия игры!"},
    {"install", "Installieren", "Installer", "Install", "Установить"},
    {"later", "Später", "Plus tard", "Later", "Позже"},
    {"next", "Weiter", "Suivant", "Next", "Дальше"},
    {"consent_title", "Werbung und Datenschutz", "Publicité et vie privée", "Ads and privacy", "Реклама и конфиденциальность"},
    {"consent_text", "Das Spiel ist kostenlos und zeigt dafür Werbung. Unsere Werbepartner können dazu Daten deines Geräts verwenden. Mehr dazu in unserer Datenschutzerklärung.", "Le jeu est gratuit et affiche de la publicité. Nos partenaires publicitaires peuvent utiliser pour cela des données de votre appareil. Notre politique de confidentialité vous en dit plus.", "The game is free and shows ads to pay for itself. Our ad partners may use data of your device for this. Our privacy policy tells you more.", "Игра бесплатная и показывает рекламу. Наши рекламные партнёры могут использовать для этого данные твоего устройства. Подробнее — в нашей политике конфиденциальности."},
    {"offline", "Offline: Der Server ist nicht erreichbar.", "Hors ligne\u00a0: le serveur est injoignable.", "Offline: the server cannot be reached.", "Нет связи: сервер недоступен."},
    {"leaderboard_unavailable", "Die Rangliste ist gerade nicht verfügbar. Versuche es später noch einmal.", "Le classement est indisponible pour le moment. Réessayez plus tard.", "The leaderboard is unavailable for now. Please try again later.", "Рейтинг сейчас недоступен. Попробуй позже."},
    {"no_rank", "Noch kein Weltrang: Er kommt, sobald du mehr als 100 Punkte hast.", "Pas encore de rang mondial\u00a0: il viendra dès que vous aurez plus de 100 points.", "No world rank yet: it comes once you have more than 100 points.", "Места в рейтинге пока нет: оно появится, когда у тебя будет больше 100 очков."},
    {"hint", "Tipp", "Indice", "Hint", "Подсказка"},
    {"volume", "Lautstärke", "Volume", "Volume", "Громкость"},
    {"sound_effects", "Soundeffekte", "Effets sonores", "Sound effects", "Звуки"},
    {"on", "An", "Activés", "On", "Вкл."},
    {"off", "Aus", "Désactivés", "Off", "Выкл."},
    {"animation_speed", "Animationstempo", "Vitesse des animations", "Animation speed", "Скорость анимации"},
    {"speed_normal", "Normal", "Normale", "Normal", "Обычно"},
    {"speed_fast", "Schnell", "Rapide", "Fast", "Быстро"},
    {"speed_instant", "Sofort", "Aucune", "Instant", "Сразу"},
    {"consent_accept", "Einverstanden", "J'accepte", "Accept", "Согласен"},
    {"consent_details", "Datenschutz", "Confidentialité", "Privacy policy", "Подробнее"},
    // Dialog headings.
    {"joker_title", "Ein Joker für ein Video", "Un joker contre une vidéo", "A joker for a video", "Джокер за видео"},
    {"tips_title", "So wird gespielt", "Comment jouer", "How to play", "Как играть"},
    {"keys_title", "Die Tasten am Tisch", "Les touches de la table", "Keys at the table", "Клавиши за столом"},
    {"close", "Schließen", "Fermer", "Close", "Закрыть"},
    // The test ad network's own ads, drawn by the game in place of a real network's.
    {"ad_banner", "Testbanner", "Bannière de test", "Test banner", "Тестовый баннер"},
    {"ad_interstitial", "Testwerbung im Vollbild", "Publicité de test en plein écran", "Test ad · interstitial", "Тестовая полноэкранная реклама"},
    {"ad_rewarded", "Testvideo mit Belohnung", "Vidéo de test avec récompense", "Test ad · rewarded video", "Тестовое видео с наградой"},
    {"ad_unit", "Werbeblock {unit}", "Bloc publicitaire {unit}", "Unit {unit}", "Рекламный блок {unit}"},
    {"ad_reward_in", "Belohnung in {seconds} s", "Récompense dans {seconds}\u00a0s", "Reward in {seconds} s", "Награда через {seconds} с"},
    {"ad_reward_earned", "Belohnung verdient: Schließe das Video.", "Récompense obtenue\u00a0: fermez la vidéo.", "Reward earned: close the video.", "Награда получена: закрой видео."},
    {"table_keys",
     "1 bis 5: eine Handkarte wählen, S: die oberste Karte des Spielerstapels\n"
     "Q, W, E, R: die gewählte Handkarte auf Hilfsstapel 1 bis 4 legen oder dessen oberste Karte wählen\n"
     "6 bis 9: die gewählte Karte auf Ablagestapel 1 bis 4 legen\n"
     "Eingabe oder Leertaste: auf den ersten Ablagestapel, der sie nimmt (ohne gewählte Karte: der Tipp)\n"
     "U: Zug zurücknehmen, H: Tipp\n"
     "Tab und Pfeiltasten: zu den Schaltflächen, Eingabe: drücken\n"
     "F1 oder K: diese Tasten, Esc: Menü",
     "1 à 5\u00a0: choisir une carte de la main, S\u00a0: la carte du dessus du talon\n"
     "Q, W, E, R\u00a0: poser la carte choisie de la main sur la pile d'appoint 1 à 4, ou choisir sa carte du dessus\n"
     "6 à 9\u00a0: poser la carte choisie sur la pile centrale 1 à 4\n"
     "Entrée ou Espace\u00a0: sur la première pile centrale qui la prend (sans carte choisie\u00a0: l'indice)\n"
     "U\u00a0: annuler un coup, H\u00a0: indice\n"
     "Tab et flèches\u00a0: aller aux boutons, Entrée\u00a0: appuyer\n"
     "F1 ou K\u00a0: ces touches, Échap\u00a0: menu",
     "1 to 5: choose a hand card, S: the top card of your stock pile\n"
     "Q, W, E, R: lay the chosen hand card on your discard pile 1 to 4, or choose its top card\n"
     "6 to 9: lay the chosen card on build pile 1 to 4\n"
     "Enter or Space: on the first build pile that takes it (nothing chosen: the hint)\n"
     "U: undo a move, H: hint\n"
     "Tab and arrows: to the buttons, Enter: press\n"
     "F1 or K: these keys, Esc: menu",
     "1–5: выбрать карту с руки, S: верхнюю карту твоей стопки\n"
     "Q, W, E, R: положить выбранную карту с руки на вспомогательную стопку 1–4 или выбрать её верхнюю карту\n"
     "6–9: положить выбранную карту на центральную стопку 1–4\n"
     "Enter или пробел: на первую центральную стопку, которая её примет (без выбранной карты — подсказка)\n"
     "U: отменить ход, H: подсказка\n"
     "Tab и стрелки: к кнопкам, Enter: нажать\n"
     "F1 или K: эти клавиши, Esc: меню"},
    {"help_text", HELP_TEXT_GERMAN, HELP_TEXT_FRENCH, HELP_TEXT_ENGLISH, HELP_TEXT_RUSSIAN},
};

// Turns the rows, one per key, into maps, one per language, so that a lookup can pick the language
// first and the key second. The undo row, for example, puts "Zurück" into the German map,
// "Annuler" into the French, "Undo" into the English and "Вернуть" into the Russian one, each
// under the key undo. At least one English text must come out of this, because GetI18nString
// relies on the English map being there.
TextTable Build() {
  TextTable table;
  for (const Row& row : ROWS) {
    // The one place where a field of Row is tied to a Language value. A further language needs a
    // field in Row, a pair here and a larger array size. If the new field is the last one, rows
    // not yet extended still compile: the missing text becomes a null pointer and is treated as
    // ABSENT.
    const std::array<std::pair<runtime::Language, const char*>, 4> texts{{
        {runtime::Language::German, row.german},
        {runtime::Language::French, row.french},
        {runtime::Language::English, row.english},
        {runtime::Language::Russian, row.russian},
    }};
    // Leaving out an absent text is what makes the English fallback work, since a stored entry
    // would be found and returned instead. The test is on the pointer, not on the length: an empty
    // literal would be stored and shown as a blank label. The subscript creates a language's map
    // with its first text, so a language without a single text gets no map, and lookups for it go
    // straight to English.
    for (const auto& [language, text] : texts)
      if (text != ABSENT) table[language].emplace(row.key, text);
  }
  return table;
}

}  // namespace

// The table is built on the first call and kept for the rest of the program. The local static puts
// the work off until a text is asked for, so code that runs during static initialisation gets a
// full table too, as ROWS itself needs no dynamic initialisation. If several threads make the
// first call at once, the language rules let one build the table while the others wait. Afterwards
// it is const, so concurrent lookups need no lock.
const TextTable& BuiltInTextTable() {
  static const TextTable table = Build();
  return table;
}

// The language is asked for anew on each call and not remembered here, so a text fetched before a
// world exists and one fetched afterwards can come in different languages.
std::string I18n::GetI18nString(std::string_view key) { return GetI18nString(key, SystemLanguage()); }

// For the key undo, French finds "Annuler" in its own map, and a language without a map reads the
// English one and gives "Undo". For a key that no row has, both searches miss and the key comes
// back. Texts are returned exactly as stored: the {card} and {count} in refused_fit are left for
// the caller to fill in, and a text that ends in ": " keeps its space.
std::string I18n::GetI18nString(std::string_view key, runtime::Language language) {
  const TextTable& table = BuiltInTextTable();
  // Fetched before the requested language is looked at, since it serves both as the replacement
  // for a missing map and as the second place to search. The table is const, so at is used instead
  // of the subscript, which would have to insert; a missing English map would throw here, even for
  // a request in German.
  const TextMap& english = table.at(runtime::Language::English);
  const auto chosen = table.find(language);
  // Both branches name a map inside the static table, so the reference binds to it directly and no
  // map is copied. For a language without a map, texts and english are the same object.
  const TextMap& texts = chosen != table.end() ? chosen->second : english;
  // Each search must be compared with the end of the map it ran on, because iterators of two
  // different maps cannot be compared. The name found is limited to its own if statement, which
  // keeps the two searches from being mixed up.
  if (const auto found = texts.find(key); found != texts.end()) return found->second;
  // Reached when the chosen language lacks this one text, or when the key is unknown. If texts
  // already is the English map, this repeats the same miss and changes nothing.
  if (const auto found = english.find(key); found != english.end()) return found->second;
  // An unknown key is not an error here. It comes back as an owned string, so the result does not
  // depend on the buffer behind the view. This is also why translating a label twice does no harm:
  // "Annuler" is no key, so a second pass returns it unchanged. The price is that a misspelt key
  // is not reported but appears on screen as it was written.
  return std::string(key);
}

// Works with or without a world, so texts can be requested before one has been made. The two
// sources may disagree, and the world's platform takes precedence whenever there is one.
runtime::Language I18n::SystemLanguage() {
  // The order matters: Current is called only after Exists has confirmed that there is a world to
  // ask.
  if (runtime::World::Exists()) return runtime::World::Current().GetPlatform().DeviceLanguage();
  // Without a world, a platform of default settings reads the language from the environment.
  static const runtime::Platform defaults;
  // The default platform is made on the first call that finds no world, and reused by later ones.
  // Only the object is kept, not the answer: DeviceLanguage is called again each time.
  return defaults.DeviceLanguage();
}
