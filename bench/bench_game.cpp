/*
 * Times complete games and bare deals. The seed moves on with every iteration, so a figure
 * averages over different games, while a rerun starts from the same ones.
 */
#include <benchmark/benchmark.h>

#include "AutoPlay.h"
#include "game/GameState.h"

// Complete four-player games on one core, played the way the game driver plays them.
static void BM_FourPlayerGame(benchmark::State& state) {
  AutoPlayConfig config;
  config.players = 4;
  config.pileSize = 15;
  // The benchmark's argument: 0 plays without the invariant checks, 1 with them, so the two
  // results differ by the cost of checking.
  config.checkInvariants = state.range(0) != 0;
  uint64_t index = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    // index starts at 0 in each run, so both arguments play the same sequence of seeds.
    const GameResult result = PlayOneGame(config, GameSeed(1, index++));
    steps += result.steps;
    benchmark::DoNotOptimize(result.winner);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["steps/game"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FourPlayerGame)->Arg(0)->ArgName("checked")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourPlayerGame)->Arg(1)->ArgName("checked")->Unit(benchmark::kMicrosecond);

static void BM_Deal(benchmark::State& state) {
  uint64_t seed = 0;
  for (auto _ : state) {
    GameState gs = GameState::GenerateNewState(4, 15, 0.5f, seed++);
    benchmark::DoNotOptimize(gs.cardStock.data());
  }
}
BENCHMARK(BM_Deal)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
