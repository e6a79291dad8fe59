/*
 * Writes cards, players and the whole state as JSON by appending to one string. The Append helpers
 * nest from state to player to pile to card, and the ToJson overloads start them at the level the
 * caller wants. Lists keep their order, so the last card of a discard pile is its top while the
 * first card of cardStock is the next one drawn. The random generator is not written, so the text
 * alone cannot replay later draws.
 */
#include "StateJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {
void AppendCard(std::string& out, const Card* card) {
  // An empty place stays visible as null, so later cards keep their indexes.
  if (!card) {
    out += "null";
    return;
  }
  out += "{\"id\":";
  out += std::to_string(card->id);
  out += ",\"value\":";
  out += std::to_string(card->value);
  out += card->jocker ? ",\"jocker\":true}" : ",\"jocker\":false}";
}

void AppendCards(std::string& out, const CardList& cards) {
  out += '[';
  for (size_t i = 0; i < cards.size(); ++i) {
    if (i) out += ',';
    AppendCard(out, cards[i].get());
  }
  out += ']';
}

void AppendPiles(std::string& out, const std::vector<CardList>& piles) {
  out += '[';
  for (size_t i = 0; i < piles.size(); ++i) {
    if (i) out += ',';
    AppendCards(out, piles[i]);
  }
  out += ']';
}

void AppendPlayer(std::string& out, const PlayerState& p) {
  out += "{\"name\":";
  // An absent name becomes a bare null, which differs from the quoted empty string of a name that
  // is present but empty.
  out += p.name ? JsonQuote(*p.name) : "null";
  out += ",\"score\":" + std::to_string(p.score);
  out += ",\"movesInRow\":" + std::to_string(p.movesInRow);
  out += ",\"movesFromStock\":" + std::to_string(p.movesFromStock);
  out += ",\"deltaScore\":" + std::to_string(p.deltaScore);
  out += ",\"stockPile\":";
  AppendCards(out, p.stockPile);
  out += ",\"handCards\":";
  AppendCards(out, p.handCards);
  out += ",\"helpPiles\":";
  AppendPiles(out, p.helpPiles);
  out += '}';
}
}  // namespace

std::string FloatToShortestText(float value) {
  if (!std::isfinite(value)) return "null";  // JSON has no text for these
  char buffer[32];
  // Without a precision argument to_chars picks the shortest text that round-trips, whatever the
  // locale: 0.1f gives 0.1, not the digits of its double value. It writes no terminator, so the
  // length comes from result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string JsonQuote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Unsigned matters: as a signed char, UTF-8 bytes from 0x80 up would be negative and fall into
  // the control character branch.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string ToJson(const Card* card) {
  std::string out;
  AppendCard(out, card);
  return out;
}

std::string ToJson(const CardList& cards) {
  std::string out;
  AppendCards(out, cards);
  return out;
}

std::string ToJson(const PlayerState& player) {
  std::string out;
  AppendPlayer(out, player);
  return out;
}

// Fields are listed by hand, so a new member of GameState appears only when it is added here. The
// order of the appends is the fixed key order.
std::string ToJson(const GameState& s) {
  std::string out;
  out.reserve(8192);
  out += "{\"pileSize\":" + std::to_string(s.pileSize);
  out += ",\"sequence\":" + std::to_string(s.sequence);
  out += ",\"version\":" + std::to_string(s.version);
  out += ",\"difficulty\":" + FloatToShortestText(s.difficulty);
  out += ",\"playerOnTurn\":" + std::to_string(s.playerOnTurn);
  out += ",\"discardPiles\":";
  AppendPiles(out, s.discardPiles);
  out += ",\"usedCards\":";
  AppendCards(out, s.usedCards);
  out += ",\"cardStock\":";
  AppendCards(out, s.cardStock);
  out += ",\"players\":[";
  for (size_t i = 0; i < s.players.size(); ++i) {
    if (i) out += ',';
    AppendPlayer(out, s.players[i]);
  }
  out += "]}";
  return out;
}
