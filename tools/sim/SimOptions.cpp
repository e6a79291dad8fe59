/*
 * Turns the simulator's command line into a SimOptions value, starting from the defaults in the
 * structs. ParseSimOptions walks the arguments once, checks that an option is known and has a
 * value, then hands the value to a parser that enforces its range. The first mistake ends the walk
 * with a message in error and no options.
 */
#include "SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// The defaults named here repeat the initializers in SimOptions and AutoPlayConfig, and the ranges
// repeat the checks below; change them together.
const char* const SIM_USAGE =
    "Usage: cardgame-sim [options]\n"
    "Plays whole games with the rules alone, every seat played by the computer player.\n"
    "  --games N       games to play (default 1)\n"
    "  --players P     players per game, 2 to 4 (default 4)\n"
    "  --pile-size S   stock pile size, 1 to 500 (default 15)\n"
    "  --difficulty D  difficulty from 0 to 1 (default 0.5)\n"
    "  --seed X        seed of the run, so that it can be replayed (default: a random one)\n"
    "  --max-turns T   turn cap per game (default 10000)\n"
    "  --trace FILE    write every change of the table as JSON Lines\n"
    "  --help          show this text\n";

namespace {
bool ParseInteger(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be used up: "12x" leaves end at the x and fails. out is written only on
  // success.
  if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
  out = value;
  return true;
}

bool ParseSeed(const std::string& text, uint64_t& out) {
  // strtoull accepts a minus sign and wraps, so "-1" would become 18446744073709551615.
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: "0x10" is 16.
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0') return false;
  out = value;
  return true;
}
}  // namespace

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      // Parsing goes on after --help, so a bad option later in the line is still an error.
      options.help = true;
      continue;
    }
    // A new option must be added here as well as to the chain below, whose last branch treats
    // whatever is left as --trace.
    const bool known = option == "--games" || option == "--players" || option == "--pile-size" ||
                       option == "--difficulty" || option == "--seed" || option == "--max-turns" ||
                       option == "--trace";
    if (!known) {
      error = "unknown option '" + option + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "option " + option + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like: "--trace --help" names a file "--help". A
    // repeated option keeps its last value.
    const std::string& value = args[++i];
    long long number = 0;
    auto bad = [&](const char* what) {
      error = "option " + option + " takes " + what + ", not '" + value + "'";
      return std::nullopt;
    };
    if (option == "--games") {
      if (!ParseInteger(value, 1, 100000000, number)) return bad("a whole number from 1 to 100000000");
      options.games = static_cast<int>(number);
    } else if (option == "--players") {
      if (!ParseInteger(value, 2, 4, number)) return bad("a whole number from 2 to 4");
      options.game.players = static_cast<int>(number);
    } else if (option == "--pile-size") {
      if (!ParseInteger(value, 1, 500, number)) return bad("a whole number from 1 to 500");
      options.game.pileSize = static_cast<int>(number);
    } else if (option == "--max-turns") {
      if (!ParseInteger(value, 1, 100000000, number)) return bad("a whole number from 1 to 100000000");
      options.game.maxTurns = static_cast<int>(number);
    } else if (option == "--difficulty") {
      char* end = nullptr;
      const float d = std::strtof(value.c_str(), &end);
      // isfinite is needed for "nan", which strtof accepts and which would pass both range
      // comparisons.
      if (value.empty() || *end != '\0' || !std::isfinite(d) || d < 0.0f || d > 1.0f)
        return bad("a number from 0 to 1");
      options.game.difficulty = d;
    } else if (option == "--seed") {
      uint64_t seed = 0;
      if (!ParseSeed(value, seed)) return bad("a whole number from 0 to 18446744073709551615");
      options.seed = seed;
    } else {
      // An empty traceFile means no trace is wanted, so an empty name cannot be allowed to stand
      // for a file.
      if (value.empty()) return bad("a file name");
      options.traceFile = value;
    }
  }
  return options;
}
