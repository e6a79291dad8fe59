/*
 * Walks every list of the table and reports the first broken rule as text. CheckTableInvariants
 * tests the counts and indexes of the table, then hands each list to one Checker, together with a
 * Where that names it. The Checker remembers the ids it has met across all lists, which is how a
 * card lying in two places is found. Later failures are ignored, so the order of the checks
 * decides which message the caller gets.
 */
#include "TableInvariants.h"

#include <algorithm>
#include <unordered_set>

namespace {
// Names a list of the table; turned into text only when something is wrong.
struct Where {
  enum Kind { Discard, Used, Stock, PlayerStock, Hand, Help } kind;
  // Player and index stay 0 and go unused for kinds that need no number, such as Used and Stock.
  size_t player = 0;
  size_t index = 0;

  std::string Text() const {
    const std::string who = "player " + std::to_string(player);
    switch (kind) {
      case Discard: return "discard pile " + std::to_string(index);
      case Used: return "the used cards";
      case Stock: return "the game stock";
      case PlayerStock: return who + "'s stock pile";
      case Hand: return who + "'s hand";
      case Help: return who + "'s help pile " + std::to_string(index);
    }
    return "?";
  }
};

// Collects ids and the first failure over many Visit calls, so one instance serves exactly one
// pass over one state; visiting the same list twice would report its cards as duplicates.
class Checker {
 public:
  // Ids run from 0 to the sequence; a flat table covers them unless a state claims a huge sequence.
  explicit Checker(const GameState& s)
      : sequence_(std::max(s.sequence, 0)), seen_(static_cast<size_t>(std::min(sequence_, 1 << 22))) {}

  void Fail(const std::string& message) {
    if (!failure) failure = message;
  }

  void Visit(const CardList& cards, Where where) {
    const bool onDiscardPile = where.kind == Where::Discard;
    for (size_t i = 0; i < cards.size(); ++i) {
      const Card* card = cards[i].get();
      if (!card) {
        Fail(where.Text() + " holds an empty place at " + std::to_string(i));
        // The remaining checks read the card, so an empty place must end its round here.
        continue;
      }
      // The range test comes before MarkSeen, because a negative id would turn into a huge index
      // there.
      if (card->id < 0 || card->id >= sequence_) {
        Fail(card->ToString() + " in " + where.Text() + " has an id the game never gave out");
      } else if (!MarkSeen(card->id)) {
        Fail(card->ToString() + " lies in two lists, one of them " + where.Text());
      }
      // An ordinary card must be 1 to 12 in whichever list it lies.
      if (!card->jocker && (card->value < 1 || card->value > 12))
        Fail(card->ToString() + " in " + where.Text() + " has no ordinary value");
      if (card->jocker && !onDiscardPile && card->value != 0)
        Fail(card->ToString() + " in " + where.Text() + " is a joker that keeps a value off the discard piles");
      // Place and value must agree: index 4 must hold a 5. This also covers jokers, which take the
      // value of their place when laid.
      if (onDiscardPile && card->value != static_cast<int32_t>(i) + 1)
        Fail(where.Text() + " holds " + card->ToString() + " at place " + std::to_string(i + 1));
    }
  }

  std::optional<std::string> failure;

 private:
  // Returns true the first time an id is met. Ids from 4194304 up lie beyond the capped table and
  // go to the hash set, so a huge sequence does not force a huge allocation.
  bool MarkSeen(int32_t id) {
    const auto place = static_cast<size_t>(id);
    if (place >= seen_.size()) return seenBeyond_.insert(id).second;
    if (seen_[place]) return false;
    seen_[place] = true;
    return true;
  }

  // Must stay declared before seen_, whose size is computed from it, since members are initialised
  // in declaration order.
  int32_t sequence_;
  std::vector<bool> seen_;
  std::unordered_set<int32_t> seenBeyond_;
};
// A refill brings a hand up to five cards, and only seat 0 is given reward jokers on top of
// them, one per rewarded video; so no hand holds more than five ordinary cards, and a computer
// player's no more than five in all.
void CheckHand(Checker& check, const CardList& hand, size_t player) {
  // Null places are not counted as ordinary cards, but they do count in hand.size() below.
  const auto ordinary = std::count_if(hand.begin(), hand.end(), [](const CardPtr& c) { return c && !c->jocker; });
  const std::string who = "player " + std::to_string(player) + "'s hand holds ";
  if (ordinary > GameState::HAND_SIZE) check.Fail(who + std::to_string(ordinary) + " ordinary cards");
  if (player > 0 && hand.size() > static_cast<size_t>(GameState::HAND_SIZE))
    check.Fail(who + std::to_string(hand.size()) + " cards");
}
}  // namespace

std::optional<std::string> CheckTableInvariants(const GameState& s, const std::vector<int32_t>* previousScores) {
  Checker check(s);
  if (s.discardPiles.size() != GameState::PILE_COUNT) check.Fail("there are " + std::to_string(s.discardPiles.size()) + " discard piles");
  if (s.players.size() < 2 || s.players.size() > 4)
    check.Fail("there are " + std::to_string(s.players.size()) + " players");
  if (s.playerOnTurn < 0 || static_cast<size_t>(s.playerOnTurn) >= s.players.size())
    check.Fail("playerOnTurn " + std::to_string(s.playerOnTurn) + " names no player");
  if (s.pileSize < 0) check.Fail("pileSize is " + std::to_string(s.pileSize));
  if (s.sequence < 0) check.Fail("sequence is " + std::to_string(s.sequence));

  for (size_t k = 0; k < s.discardPiles.size(); ++k) {
    // Exactly 12 is allowed, because a full pile may still be waiting to be cleared.
    if (s.discardPiles[k].size() > 12)
      check.Fail("discard pile " + std::to_string(k) + " holds " + std::to_string(s.discardPiles[k].size()) + " cards");
    check.Visit(s.discardPiles[k], {Where::Discard, 0, k});
  }
  check.Visit(s.usedCards, {Where::Used});
  check.Visit(s.cardStock, {Where::Stock});

  for (size_t p = 0; p < s.players.size(); ++p) {
    const PlayerState& ps = s.players[p];
    CheckHand(check, ps.handCards, p);
    if (ps.helpPiles.size() != PlayerState::HELP_PILE_COUNT)
      check.Fail("player " + std::to_string(p) + " has " + std::to_string(ps.helpPiles.size()) + " help piles");
    check.Visit(ps.stockPile, {Where::PlayerStock, p});
    check.Visit(ps.handCards, {Where::Hand, p});
    for (size_t h = 0; h < ps.helpPiles.size(); ++h) check.Visit(ps.helpPiles[h], {Where::Help, p, h});
    // Seats beyond the end of previousScores are not compared; an equal score passes.
    if (previousScores && p < previousScores->size() && ps.score < (*previousScores)[p])
      check.Fail("player " + std::to_string(p) + "'s score fell from " + std::to_string((*previousScores)[p]) +
                 " to " + std::to_string(ps.score));
  }
  return check.failure;
}
