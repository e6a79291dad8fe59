#include "TableInvariants.h"

#include <unordered_map>

namespace {
struct Checker {
  std::unordered_map<int32_t, std::string> seen;
  std::optional<std::string> failure;

  void Fail(std::string message) {
    if (!failure) failure = std::move(message);
  }

  void Visit(const CardList& cards, const std::string& where, bool onDiscardPile) {
    for (size_t i = 0; i < cards.size(); ++i) {
      const Card* card = cards[i].get();
      if (!card) {
        Fail(where + " holds an empty place at " + std::to_string(i));
        continue;
      }
      auto [it, inserted] = seen.emplace(card->id, where);
      if (!inserted) Fail(card->ToString() + " lies in " + it->second + " and in " + where);
      if (!card->jocker && (card->value < 1 || card->value > 12))
        Fail(card->ToString() + " in " + where + " has no ordinary value");
      if (card->jocker && !onDiscardPile && card->value != 0)
        Fail(card->ToString() + " in " + where + " is a joker that keeps a value off the discard piles");
    }
  }
};
}  // namespace

std::optional<std::string> CheckTableInvariants(const GameState& s, const std::vector<int32_t>* previousScores) {
  Checker check;
  if (s.discardPiles.size() != 4) check.Fail("there are " + std::to_string(s.discardPiles.size()) + " discard piles");
  if (s.players.size() < 2 || s.players.size() > 4)
    check.Fail("there are " + std::to_string(s.players.size()) + " players");
  if (s.playerOnTurn < 0 || static_cast<size_t>(s.playerOnTurn) >= s.players.size())
    check.Fail("playerOnTurn " + std::to_string(s.playerOnTurn) + " names no player");

  for (size_t k = 0; k < s.discardPiles.size(); ++k) {
    const CardList& pile = s.discardPiles[k];
    const std::string where = "discard pile " + std::to_string(k);
    if (pile.size() > 12) check.Fail(where + " holds " + std::to_string(pile.size()) + " cards");
    for (size_t i = 0; i < pile.size(); ++i)
      if (pile[i] && pile[i]->value != static_cast<int32_t>(i) + 1)
        check.Fail(where + " holds " + pile[i]->ToString() + " at place " + std::to_string(i + 1));
    check.Visit(pile, where, true);
  }
  check.Visit(s.usedCards, "the used cards", false);
  check.Visit(s.cardStock, "the game stock", false);

  for (size_t p = 0; p < s.players.size(); ++p) {
    const PlayerState& ps = s.players[p];
    const std::string who = "player " + std::to_string(p);
    if (ps.helpPiles.size() != 4) check.Fail(who + " has " + std::to_string(ps.helpPiles.size()) + " help piles");
    check.Visit(ps.stockPile, who + "'s stock pile", false);
    check.Visit(ps.handCards, who + "'s hand", false);
    for (size_t h = 0; h < ps.helpPiles.size(); ++h)
      check.Visit(ps.helpPiles[h], who + "'s help pile " + std::to_string(h), false);
    if (previousScores && p < previousScores->size() && ps.score < (*previousScores)[p])
      check.Fail(who + "'s score fell from " + std::to_string((*previousScores)[p]) + " to " + std::to_string(ps.score));
  }
  return check.failure;
}
