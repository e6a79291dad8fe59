// A game of computer players printed turn by turn, for a person to follow in a terminal.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "game/GameAI.h"
#include "game/TurnLoop.h"
#include "game/GameState.h"

namespace {
const char* const USAGE =
    "Usage: cardgame-demo [--players 2..4] [--pile-size 1..50] [--seed N] [--delay MS]\n"
    "Prints one game of computer players, turn by turn.\n";

const char* const NAMES[] = {"Veska", "Brannik", "Oselle", "Dravo"};

std::string Show(const CardPtr& card) { return card ? card->Text() : "-"; }

std::string ShowList(const CardList& cards) {
  std::string out;
  for (const CardPtr& c : cards) {
    if (!out.empty()) out += ' ';
    out += Show(c);
  }
  return out.empty() ? "-" : out;
}

// Where every card lies and what it shows, so that a step can be told as "from here to there".
struct Place {
  std::string where;
  std::string text;
};

// Keyed by card id, so main can compare two snapshots card by card. Cards lying elsewhere in the
// state are left out, and that is how a draw is recognised: its id is missing from the earlier
// snapshot and present in the later one.
std::map<int32_t, Place> Locations(const GameState& gs) {
  std::map<int32_t, Place> places;
  auto note = [&](const CardList& cards, const std::string& where) {
    for (const CardPtr& c : cards)
      if (c) places[c->id] = {where, c->Text()};
  };
  // Piles are numbered from 1 for the reader, so index 0 becomes "discard pile 1". main tests for
  // the leading word "discard", so a change of wording here must be made there too.
  for (size_t k = 0; k < gs.discardPiles.size(); ++k) note(gs.discardPiles[k], "discard pile " + std::to_string(k + 1));
  for (const PlayerState& p : gs.players) {
    note(p.stockPile, "stock pile");
    note(p.handCards, "hand");
    for (size_t h = 0; h < p.helpPiles.size(); ++h) note(p.helpPiles[h], "help pile " + std::to_string(h + 1));
  }
  return places;
}

void PrintTable(const GameState& gs) {
  std::cout << "  discard piles:";
  for (const CardList& pile : gs.discardPiles) std::cout << "  [" << Show(GameState::GetTopCardFromPile(pile)) << "]";
  std::cout << "\n";
  for (size_t i = 0; i < gs.players.size(); ++i) {
    const PlayerState& p = gs.players[i];
    std::cout << "  " << p.name.value_or("?") << ": stock " << p.stockPile.size() << " (top "
              << Show(GameState::GetTopCardFromPile(p.stockPile)) << "), hand " << ShowList(p.handCards)
              << ", help piles";
    for (const CardList& help : p.helpPiles) std::cout << " [" << Show(GameState::GetTopCardFromPile(help)) << "]";
    std::cout << ", score " << p.score << "\n";
  }
}

// Ends the program with status 2 on bad input, so a caller gets back a value from lo to hi. strtol
// leaves end at the first character it could not use: "12x" stops at the x and is refused. An
// empty text leaves end on the terminator and needs its own test, while a number too big for a
// long comes back as the limit of long and fails the range test.
int ParseArg(const std::string& value, int lo, int hi, const std::string& option) {
  char* end = nullptr;
  const long number = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || number < lo || number > hi) {
    std::cerr << "cardgame-demo: option " << option << " takes a whole number from " << lo << " to " << hi << "\n";
    std::exit(2);
  }
  return static_cast<int>(number);
}
}  // namespace

int main(int argc, char** argv) {
  int players = 4;
  int pileSize = 10;
  int delayMs = 0;
  uint64_t seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << USAGE;
      return 0;
    }
    // Tested before the index moves on, so that reading argv[++i] below stays inside the array.
    if (i + 1 >= argc || (option != "--players" && option != "--pile-size" && option != "--seed" && option != "--delay")) {
      std::cerr << "cardgame-demo: unknown option or missing value '" << option << "'\n" << USAGE;
      return 2;
    }
    const std::string value = argv[++i];
    if (option == "--players") players = ParseArg(value, 2, 4, option);
    if (option == "--pile-size") pileSize = ParseArg(value, 1, 50, option);
    if (option == "--seed") seed = static_cast<uint64_t>(ParseArg(value, 0, 2000000000, option));
    if (option == "--delay") delayMs = ParseArg(value, 0, 10000, option);
  }

  GameState gs = GameState::GenerateNewState(players, pileSize, 0.5f, seed);
  GameAI::Seed(seed + 1);
  // NAMES has four entries, so the upper limit of --players cannot be raised without adding names.
  for (size_t i = 0; i < gs.players.size(); ++i) gs.players[i].name = NAMES[i];
  std::cout << "A game of " << players << " computer players, " << pileSize << " cards in each stock pile (seed "
            << seed << ").\n\n";
  PrintTable(gs);

  for (int turn = 1; turn <= 5000; ++turn) {
    PlayerState& p = gs.CurrentPlayer();
    std::cout << "\nTurn " << turn << ": " << p.name.value_or("?") << "\n";
    auto before = Locations(gs);
    const auto end = TurnLoop::PlayTurn(gs, [&](TurnLoop::Event e) {
      if (e == TurnLoop::Event::Cleared) {
        std::cout << "  a discard pile reached 12 and is cleared\n";
      } else if (TurnLoop::IsStep(e)) {
        const auto after = Locations(gs);
        int drawn = 0;
        // Each card's new place is compared with its old one: "hand" before and "discard pile 2"
        // after is told as a card laid, and an id unknown before counts as drawn. Cards that have
        // left the noted piles are not in after and go untold.
        for (const auto& [id, place] : after) {
          auto old = before.find(id);
          if (old == before.end()) {
            ++drawn;
            continue;
          }
          if (old->second.where == place.where) continue;
          std::cout << "  lays " << place.text << " from the " << old->second.where << " on the " << place.where;
          // rfind with position 0 tests for a prefix, so points are shown for cards laid on
          // discard piles and not on help piles.
          if (place.where.rfind("discard", 0) == 0) std::cout << "  (+" << p.deltaScore << ")";
          std::cout << "\n";
        }
        if (drawn) std::cout << "  draws " << drawn << (drawn == 1 ? " card" : " cards") << "\n";
        if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      } else if (e == TurnLoop::Event::Won) {
        PrintTable(gs);
      }
      // Refreshed after every event, so each step is told on its own. Were it skipped for Cleared,
      // a card cleared from a discard pile and drawn again later would seem to be laid from that
      // pile on the hand.
      before = Locations(gs);
      return true;
    });
    // The callback has already printed the final table on Won, so it is not printed again here.
    if (end == TurnLoop::Event::Won) {
      const int winner = gs.WinnerPlayerIndex();
      std::cout << "\n" << gs.players[static_cast<size_t>(winner)].name.value_or("?") << " has emptied the stock pile and wins after "
                << turn << " turns.\n";
      return 0;
    }
    PrintTable(gs);
  }
  std::cout << "\nNo winner after 5000 turns.\n";
  return 0;
}
