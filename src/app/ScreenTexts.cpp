/*
 * Finds the caption for a key, first in a built-in table of four languages and, for keys that
 * table lacks, in the general text table. The built-in table is made on first use and only read
 * afterwards. The form without a language asks for the system language and hands over to the other
 * one.
 */
#include "app/ScreenTexts.h"

#include <map>

#include "i18n/TextTable.h"

namespace {
// The table's rows fill these fields by position, so their order is fixed: German, English,
// French, Russian. Swapping two fields would still compile and would show the wrong language. The
// pointers refer to string literals, so nothing here has to be freed.
struct Own {
  const char* german;
  const char* english;
  const char* french;
  const char* russian;
};

const std::map<std::string_view, Own>& OwnTexts() {
  // Made once, at the first call, and kept until the program ends, so the returned reference stays
  // good. The keys are views of string literals, which live as long. Keys must be unique: if one
  // were entered twice, the map would keep a single entry and drop the other without an error.
  static const std::map<std::string_view, Own> texts = {
      {"title", {"Kartenspiel", "Card game", "Jeu de cartes", "Карточная игра"}},
      {"settings", {"Einstellungen", "Settings", "Réglages", "Настройки"}},
      {"rules", {"Spielregeln", "Rules", "Règles", "Правила"}},
      {"exit", {"Beenden", "Exit", "Quitter", "Выход"}},
      {"background", {"Tischbild", "Table picture", "Image de la table", "Фон стола"}},
      {"tint", {"Farbton", "Tint", "Teinte", "Оттенок"}},
      {"rate_prompt",
       {"Gefällt Dir das Spiel? Eine Bewertung im Store hilft uns sehr.",
        "Do you enjoy the game? A rating in the store helps us a lot.",
        "Le jeu vous plaît ? Une note dans la boutique nous aide beaucoup.",
        "Нравится игра? Оценка в магазине нам очень поможет."}},
      {"new_version",
       {"Eine neue Version des Spiels ist da!", "A new version of the game is available!",
        "Une nouvelle version du jeu est disponible !", "Вышла новая версия игры!"}},
      {"install", {"Installieren", "Install", "Installer", "Установить"}},
      {"later", {"Später", "Later", "Plus tard", "Позже"}},
      {"next", {"Weiter", "Next", "Suivant", "Дальше"}},
      {"consent_title", {"Werbung und Datenschutz", "Ads and privacy", "Publicité et vie privée", "Реклама и конфиденциальность"}},
      {"consent_text",
       {"Das Spiel ist kostenlos und zeigt dafür Werbung. Unsere Werbepartner können dazu Daten Deines Geräts "
        "verwenden. Mehr dazu in unserer Datenschutzerklärung.",
        "The game is free and shows ads to pay for itself. Our ad partners may use data of your device for "
        "this. Our privacy policy tells you more.",
        "Le jeu est gratuit et affiche de la publicité. Nos partenaires publicitaires peuvent utiliser pour "
        "cela des données de votre appareil. Notre politique de confidentialité vous en dit plus.",
        "Игра бесплатная и показывает рекламу. Наши рекламные партнёры могут использовать для этого данные "
        "твоего устройства. Подробнее — в нашей политике конфиденциальности."}},
      {"offline",
       {"Offline: Der Server ist nicht erreichbar.", "Offline: the server cannot be reached.",
        "Hors ligne\u00a0: le serveur est injoignable.", "Нет связи: сервер недоступен."}},
      {"no_rank",
       {"Noch kein Weltrang: Er kommt, sobald Du mehr als 100 Punkte hast.",
        "No world rank yet: it comes once you have more than 100 points.",
        "Pas encore de rang mondial\u00a0: il viendra dès que vous aurez plus de 100 points.",
        "Места в рейтинге пока нет: оно появится, когда у тебя будет больше 100 очков."}},
      {"hint", {"Tipp", "Hint", "Indice", "Подсказка"}},
      {"volume", {"Lautstärke", "Volume", "Volume", "Громкость"}},
      {"sound_effects", {"Soundeffekte", "Sound effects", "Effets sonores", "Звуковые эффекты"}},
      {"on", {"An", "On", "Activés", "Вкл."}},
      {"off", {"Aus", "Off", "Désactivés", "Выкл."}},
      {"animation_speed", {"Animationstempo", "Animation speed", "Vitesse des animations", "Скорость анимации"}},
      {"speed_normal", {"Normal", "Normal", "Normale", "Обычно"}},
      {"speed_fast", {"Schnell", "Fast", "Rapide", "Быстро"}},
      {"speed_instant", {"Sofort", "Instant", "Immédiate", "Сразу"}},
      {"consent_accept", {"Einverstanden", "Accept", "J'accepte", "Согласен"}},
      {"consent_details", {"Datenschutz", "Privacy policy", "Confidentialité", "Подробнее"}},
  };
  return texts;
}
}  // namespace

std::vector<std::string> ScreenTextKeys() {
  std::vector<std::string> keys;
  // The map is ordered by key, so the names come out sorted and not in the order written above:
  // "animation_speed" is first, then "background". Each is copied into a string of its own.
  for (const auto& [key, texts] : OwnTexts()) keys.emplace_back(key);
  return keys;
}

std::string ScreenText(std::string_view key, runtime::Language language) {
  const auto own = OwnTexts().find(key);
  // The built-in texts win, so adding a key here hides a text of the same key in the general
  // table. "settings" in French stops here with "Réglages", while "menu" has no entry and goes on
  // to I18n.
  if (own == OwnTexts().end()) return I18n::GetI18nString(key, language);
  switch (language) {
    case runtime::Language::German: return own->second.german;
    case runtime::Language::French: return own->second.french;
    case runtime::Language::Russian: return own->second.russian;
    // English serves both its own language and each value without a case above, so a key found in
    // the table yields a text whatever the language.
    default: return own->second.english;
  }
}

// The language is asked for at each call and not remembered here.
std::string ScreenText(std::string_view key) { return ScreenText(key, I18n::SystemLanguage()); }
