/*
 * Builds a GameState from JSON text, going down from the state through players and piles to single
 * cards. Each reader is given the path of its value, so an error names the exact place, such as
 * "state.players[1].handCards[3].value is out of range". The readers throw at the first fault, and
 * ReadStateJson turns that into an error text and nullopt, so a caller never gets a half-read
 * state.
 */
#include "StateJsonReader.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {
using nlohmann::json;

// Kept apart from the JSON library's exceptions because its message already names the place and
// needs no prefix.
struct BadState : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Treats null like a missing key, so both give the default. The pointer refers into object and is
// valid only as long as that lives.
const json* Member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

int32_t ReadInt(const json& object, const char* key, int32_t fallback, const std::string& where) {
  const json* v = Member(object, key);
  if (!v) return fallback;
  if (!v->is_number_integer()) throw BadState(where + "." + key + " is not a whole number");
  const auto n = v->get<int64_t>();
  // get<int64_t> turns 18446744073709551615 into -1, which the signed test below would let
  // through, so large unsigned values are compared in their own type first.
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw BadState(where + "." + key + " is out of range");
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
    throw BadState(where + "." + key + " is out of range");
  return static_cast<int32_t>(n);
}

// A null card is a valid entry and becomes a null pointer, so the cards after it keep their
// positions in the list.
CardPtr ReadCard(const json& v, const std::string& where) {
  if (v.is_null()) return nullptr;
  if (!v.is_object()) throw BadState(where + " is not a card");
  auto card = std::make_shared<Card>();
  card->id = ReadInt(v, "id", 0, where);
  card->value = ReadInt(v, "value", 0, where);
  if (const json* j = Member(v, "jocker")) {
    if (!j->is_boolean()) throw BadState(where + ".jocker is not true or false");
    card->jocker = j->get<bool>();
  }
  return card;
}

CardList ReadCards(const json& v, const std::string& where) {
  if (!v.is_array()) throw BadState(where + " is not a list");
  CardList cards;
  cards.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) cards.push_back(ReadCard(v[i], where + "[" + std::to_string(i) + "]"));
  return cards;
}

// Unlike a null card, a null pile is refused, because ReadCards insists on an array.
std::vector<CardList> ReadPiles(const json& v, const std::string& where) {
  if (!v.is_array()) throw BadState(where + " is not a list of piles");
  std::vector<CardList> piles;
  for (size_t i = 0; i < v.size(); ++i) piles.push_back(ReadCards(v[i], where + "[" + std::to_string(i) + "]"));
  return piles;
}

// Keys that are missing leave numbers at 0 and piles empty, so {} is a valid player.
PlayerState ReadPlayer(const json& v, const std::string& where) {
  if (!v.is_object()) throw BadState(where + " is not a player");
  PlayerState p;
  if (const json* name = Member(v, "name")) {
    if (!name->is_string()) throw BadState(where + ".name is not a text");
    p.name = name->get<std::string>();
  }
  p.score = ReadInt(v, "score", 0, where);
  p.movesInRow = ReadInt(v, "movesInRow", 0, where);
  p.movesFromStock = ReadInt(v, "movesFromStock", 0, where);
  p.deltaScore = ReadInt(v, "deltaScore", 0, where);
  if (const json* s = Member(v, "stockPile")) p.stockPile = ReadCards(*s, where + ".stockPile");
  if (const json* h = Member(v, "handCards")) p.handCards = ReadCards(*h, where + ".handCards");
  if (const json* h = Member(v, "helpPiles")) p.helpPiles = ReadPiles(*h, where + ".helpPiles");
  return p;
}
}  // namespace

std::optional<GameState> ReadStateJson(const std::string& text, std::string& error) {
  try {
    const json root = json::parse(text);
    if (!root.is_object()) throw BadState("the state is not a JSON object");
    GameState gs;
    // A missing pileSize keeps the value GameState starts with; the other whole numbers fall back
    // to 0.
    gs.pileSize = ReadInt(root, "pileSize", gs.pileSize, "state");
    gs.sequence = ReadInt(root, "sequence", 0, "state");
    gs.version = ReadInt(root, "version", 0, "state");
    if (const json* d = Member(root, "difficulty")) {
      if (!d->is_number()) throw BadState("state.difficulty is not a number");
      gs.difficulty = d->get<float>();
    }
    gs.playerOnTurn = ReadInt(root, "playerOnTurn", 0, "state");
    if (const json* piles = Member(root, "discardPiles")) gs.discardPiles = ReadPiles(*piles, "state.discardPiles");
    if (const json* used = Member(root, "usedCards")) gs.usedCards = ReadCards(*used, "state.usedCards");
    if (const json* stock = Member(root, "cardStock")) {
      gs.cardStock = ReadCards(*stock, "state.cardStock");
    } else {
      // Without a cardStock, the usedCards read above are dropped before a stock is generated. An
      // empty list is not the same as a missing one: it is kept as an empty stock, together with
      // usedCards.
      gs.usedCards.clear();
      gs.GenerateCardStock();
    }
    if (const json* players = Member(root, "players")) {
      if (!players->is_array()) throw BadState("state.players is not a list");
      for (size_t i = 0; i < players->size(); ++i)
        gs.players.push_back(ReadPlayer((*players)[i], "state.players[" + std::to_string(i) + "]"));
    }
    return gs;
  } catch (const json::exception& e) {
    // Syntax errors from the parser end up here. Other exceptions, such as std::bad_alloc, pass on
    // to the caller.
    error = std::string("not a readable JSON state: ") + e.what();
  } catch (const BadState& e) {
    error = e.what();
  }
  return std::nullopt;
}
