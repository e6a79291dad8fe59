/*
 * Runs a batch of simulated games and prints totals for the run. The options give a run seed, from
 * which each game's own seed is derived, and an optional trace file that an observer fills with
 * one JSON line per change. A broken rule ends the run at once with status 1, while a game that
 * hits the turn cap is only counted and reported.
 */
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>

#include "AutoPlay.h"
#include "SimOptions.h"
#include "game/StateJson.h"

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "cardgame-sim: " << error << "\nTry 'cardgame-sim --help'.\n";
    return 2;
  }
  if (options->help) {
    std::cout << SIM_USAGE;
    return 0;
  }

  std::ofstream trace;
  if (!options->traceFile.empty()) {
    trace.open(options->traceFile, std::ios::out | std::ios::trunc);
    if (!trace) {
      std::cerr << "cardgame-sim: cannot write the trace file '" << options->traceFile << "'\n";
      return 1;
    }
  }
  std::function<void(const AutoPlayEvent&)> observer;
  if (trace.is_open()) {
    // Captures trace by reference, so the stream has to outlive the observer.
    observer = [&](const AutoPlayEvent& event) {
      trace << "{\"event\":\"" << EventName(event.kind) << "\",\"state\":" << ToJson(event.state) << "}\n";
    };
  }

  const uint64_t runSeed = options->seed ? *options->seed : std::random_device{}();
  int finished = 0;
  int capped = 0;
  int64_t turns = 0;
  int64_t steps = 0;
  std::vector<int> wins(static_cast<size_t>(options->game.players), 0);

  const auto start = std::chrono::steady_clock::now();
  for (int g = 0; g < options->games; ++g) {
    const uint64_t seed = GameSeed(runSeed, static_cast<uint64_t>(g));
    const GameResult result = PlayOneGame(options->game, seed, observer);
    steps += result.steps;
    if (result.violation) {
      // The seed shown is the run's, not the game's: passing it to --seed with the same game
      // options and more than g games reaches this game again.
      std::cerr << "cardgame-sim: game " << g << " (seed " << runSeed << ") broke the rules after "
                << result.steps << " steps: " << *result.violation << "\n";
      return 1;
    }
    // Capped games count towards the mean too, each with the full cap of turns.
    turns += result.turns;
    if (result.winner >= 0) {
      ++finished;
      ++wins[static_cast<size_t>(result.winner)];
    } else {
      ++capped;
      std::cerr << "cardgame-sim: game " << g << " reached the cap of " << options->game.maxTurns << " turns\n";
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (trace.is_open()) {
    // Flushing pushes out buffered lines, so that a late write error, such as a full disk, shows
    // in the stream state tested next.
    trace.flush();
    if (!trace) {
      std::cerr << "cardgame-sim: writing the trace file '" << options->traceFile << "' failed\n";
      return 1;
    }
  }

  std::printf("seed: %llu\n", static_cast<unsigned long long>(runSeed));
  std::printf("games finished: %d\n", finished);
  std::printf("games capped: %d\n", capped);
  // games is at least 1 by the option's range, so the division is defined. Two games of 30 and 41
  // turns print 35.50.
  std::printf("mean turns per game: %.2f\n", static_cast<double>(turns) / options->games);
  std::printf("wins per seat:");
  for (int w : wins) std::printf(" %d", w);
  std::printf("\n");
  std::printf("steps per second: %.0f\n", seconds > 0 ? static_cast<double>(steps) / seconds : 0.0);
  return 0;
}
