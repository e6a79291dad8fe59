/*
 * Turns changes on the card table into spoken sentences. Each frame Update captures the state as a
 * plain Table, and when it differs from last_, Describe compares the two and the resulting lines
 * go to the screen reader in order. Cards are matched by id, and seat 0 is the player addressed as
 * "you". Capture and Describe are static and use only their arguments, so last_ is the only memory
 * between frames.
 */
#include "play/TableAnnouncer.h"

#include <algorithm>
#include <map>

#include "game/GameState.h"
#include "i18n/TextTable.h"
#include "play/GameController.h"
#include "runtime/Announcer.h"

namespace {

using runtime::Language;

// The lines, with {name}, {card}, {pile} and {points} filled in. The piles are named as the game's
// rules and tips name them in each language.
struct Lines {
  // Filled by position in LinesFor, so the order here must match every language's list. A text
  // left out at the end would be null, and std::string cannot be built from that.
  const char* yourTurn;
  const char* theirTurn;
  const char* youLay;        // on a pile in the middle
  const char* theyLay;
  const char* youLayOwn;     // on one of the player's own piles
  const char* theyLayOwn;
  const char* complete;
  const char* youWon;
  const char* theyWon;
  // Put in for {card} instead of a number, so it carries whatever article and case the laying
  // sentences need, as in "einen Joker".
  const char* joker;
};

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const Lines& LinesFor(Language language) {
  static const std::map<Language, Lines> lines = {
      {Language::English,
       {"Your turn.", "{name}'s turn.", "You lay {card} on build pile {pile}.",
        "{name} lays {card} on build pile {pile}.", "You lay {card} on your discard pile {pile}.",
        "{name} lays {card} on discard pile {pile}.", "Build pile {pile} is complete.",
        "You won the game. Your score: {points} points.", "{name} won the game. Your score: {points} points.",
        "a joker"}},
      {Language::German,
       {"Du bist am Zug.", "{name} ist am Zug.", "Du legst {card} auf Ablagestapel {pile}.",
        "{name} legt {card} auf Ablagestapel {pile}.", "Du legst {card} auf deinen Hilfsstapel {pile}.",
        "{name} legt {card} auf Hilfsstapel {pile}.", "Ablagestapel {pile} ist vollständig.",
        "Du hast das Spiel gewonnen. Deine Punkte: {points}.", "{name} hat das Spiel gewonnen. Deine Punkte: {points}.",
        "einen Joker"}},
      {Language::French,
       {"À vous de jouer.", "Au tour de {name}.", "Vous posez {card} sur la pile centrale {pile}.",
        "{name} pose {card} sur la pile centrale {pile}.", "Vous posez {card} sur votre pile d'appoint {pile}.",
        "{name} pose {card} sur sa pile d'appoint {pile}.", "La pile centrale {pile} est complète.",
        "Vous avez gagné la partie. Vos points\u00a0: {points}.",
        "{name} a gagné la partie. Vos points\u00a0: {points}.", "un joker"}},
      {Language::Russian,
       {"Твой ход.", "Ходит {name}.", "Ты кладёшь {card} на центральную стопку {pile}.",
        "{name} кладёт {card} на центральную стопку {pile}.", "Ты кладёшь {card} на свою вспомогательную стопку {pile}.",
        "{name} кладёт {card} на вспомогательную стопку {pile}.", "Центральная стопка {pile} собрана.",
        "Ты выиграл. Твои очки: {points}.", "{name} выиграл. Твои очки: {points}.", "джокер"}},
  };
  // A language without its own lines gets English; that entry has to stay, or at() throws.
  const auto found = lines.find(language);
  return found != lines.end() ? found->second : lines.at(Language::English);
}

// Replaces every {key} in the text with its value; a mark that has no value stays as it is, and a
// value without a mark is ignored.
std::string Fill(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    const std::string mark = "{" + key + "}";
    // The search goes on behind the inserted value, so a value that contains its own mark cannot
    // loop forever.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// Copies the cards out in pile order, leaving out null entries, so the result can be shorter than
// the pile.
std::vector<TableAnnouncer::LaidCard> CardsOf(const CardList& pile) {
  std::vector<TableAnnouncer::LaidCard> out;
  for (const CardPtr& card : pile)
    if (card) out.push_back({card->id, card->value, card->jocker});
  return out;
}

// The cards of after that were not in before: those laid since.
std::vector<TableAnnouncer::LaidCard> Added(const std::vector<TableAnnouncer::LaidCard>& before,
                                            const std::vector<TableAnnouncer::LaidCard>& after) {
  // Matching by id keeps two cards of equal value apart: ids 4, 9 before and 4, 9, 15 after give
  // only 15. Cards that were removed give nothing.
  std::vector<TableAnnouncer::LaidCard> out;
  for (const auto& card : after)
    if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.id == card.id; })) out.push_back(card);
  return out;
}

}  // namespace

// Copies everything by value, so the snapshot stays as it was while the game goes on changing its
// state.
TableAnnouncer::Table TableAnnouncer::Capture(const GameState& state) {
  Table t;
  t.turn = state.playerOnTurn;
  // Without players there is no winner to ask for; -1 stands for none, and Describe tests for it
  // with a sign check.
  t.winner = state.players.empty() ? -1 : state.WinnerPlayerIndex();
  t.score = state.players.empty() ? 0 : state.players[0].score;
  for (const CardList& pile : state.discardPiles) t.discardPiles.push_back(CardsOf(pile));
  for (size_t seat = 0; seat < state.players.size(); ++seat) {
    const PlayerState& player = state.players[seat];
    // Seats count from 0 but are spoken from 1, so an unnamed seat 1 becomes "Player 2".
    t.names.push_back(player.name.value_or("Player " + std::to_string(seat + 1)));
    auto& piles = t.helpPiles.emplace_back();
    for (const CardList& pile : player.helpPiles) piles.push_back(CardsOf(pile));
  }
  return t;
}

// Lines come in a fixed order: middle piles, the players' own piles, then either the win or the
// turn. For example, when seat 0 lays a 7 on the third middle pile and the turn passes to an
// unnamed seat 1, English gives "You lay 7 on build pile 3." and "Player 2's turn."
std::vector<std::string> TableAnnouncer::Describe(const std::optional<Table>& before, const Table& after,
                                                  Language language) {
  const Lines& lines = LinesFor(language);
  std::vector<std::string> out;
  // A seat outside the names gives an empty name instead of reading past the end.
  auto name = [&](int seat) {
    return seat >= 0 && static_cast<size_t>(seat) < after.names.size() ? after.names[static_cast<size_t>(seat)] : "";
  };
  auto cardText = [&](const LaidCard& card) { return card.joker ? std::string(lines.joker) : std::to_string(card.value); };
  // Another table than the last one (a new game, a game continued): only whose turn it is.
  const bool sameGame = before && before->names == after.names && before->discardPiles.size() == after.discardPiles.size() &&
                        before->helpPiles.size() == after.helpPiles.size();
  if (sameGame) {
    // Whoever was on turn laid the cards since.
    const int mover = before->turn;
    const bool you = mover == 0;
    const std::string who = name(mover);
    for (size_t pile = 0; pile < after.discardPiles.size(); ++pile) {
      // The first card's id tells whether it is still the same pile: ids 5, 6 becoming 5, 6, 9 is
      // one card laid, while 5, 6 becoming empty or starting with another id also counts as
      // complete.
      const auto& was = before->discardPiles[pile];
      const auto& now = after.discardPiles[pile];
      for (const LaidCard& card : Added(was, now))
        out.push_back(Fill(you ? lines.youLay : lines.theyLay,
                           {{"name", who}, {"card", cardText(card)}, {"pile", std::to_string(pile + 1)}}));
      // A pile that reached 12 is taken away as its last card is laid.
      if (!was.empty() && (now.empty() || now.front().id != was.front().id))
        out.push_back(Fill(lines.complete, {{"pile", std::to_string(pile + 1)}}));
    }
    // Here the owner of the pile is named, not the mover. A card that leaves such a pile gives no
    // line of its own.
    for (size_t seat = 0; seat < after.helpPiles.size(); ++seat)
      for (size_t pile = 0; pile < after.helpPiles[seat].size(); ++pile)
        for (const LaidCard& card : Added(before->helpPiles[seat][pile], after.helpPiles[seat][pile]))
          out.push_back(Fill(seat == 0 ? lines.youLayOwn : lines.theyLayOwn,
                             {{"name", name(static_cast<int>(seat))}, {"card", cardText(card)},
                              {"pile", std::to_string(pile + 1)}}));
  }
  // The win is told once, when the winner first appears or the table is new. Returning here keeps
  // a turn line from following a finished game.
  if (after.winner >= 0) {
    if (!sameGame || before->winner < 0)
      out.push_back(Fill(after.winner == 0 ? lines.youWon : lines.theyWon,
                         {{"name", name(after.winner)}, {"points", std::to_string(after.score)}}));
    return out;
  }
  // A turn that stays with the same player is not repeated after each card.
  if (!sameGame || before->turn != after.turn)
    out.push_back(Fill(after.turn == 0 ? lines.yourTurn : lines.theirTurn, {{"name", name(after.turn)}}));
  return out;
}

void TableAnnouncer::Update() {
  // With nobody listening, the table is not even copied.
  if (!runtime::Announcer::Listening()) return;
  const GameState& state = driver_->gameState;
  // Nothing is captured during dealing; last_ keeps the earlier table, and the comparison resumes
  // with the first frame after it.
  if (state.players.empty() || driver_->Dealing()) return;
  Table now = Capture(state);
  // Equality covers all fields, including score and names, so a frame without changes ends here.
  if (last_ && *last_ == now) return;
  for (const std::string& line : Describe(last_, now, I18n::SystemLanguage())) runtime::Announcer::Announce(line);
  // Stored even when Describe gave no lines, as after a change of score alone, so the next
  // comparison starts from this table.
  last_ = std::move(now);
}
