#include <benchmark/benchmark.h>

#include <string>

#include "game/GameAI.h"
#include "game/TurnLoop.h"
#include "play/GameController.h"
#include "play/GameStateCodec.h"

namespace {

// Four computer players forty turns into a game, as the driver would save it.
GameState MidGame() {
  GameState gs = GameState::GenerateNewState(4, 15, 0.5f, 21);
  GameAI::Seed(21);
  for (int t = 0; t < 40 && gs.WinnerPlayerIndex() < 0; ++t) {
    TurnLoop::PlayTurn(gs);
  }
  return gs;
}

void BM_EncodeMidGame(benchmark::State& state) {
  const GameState gs = MidGame();
  for (auto _ : state) {
    std::vector<uint8_t> bytes = EncodeGameState(gs);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(EncodeGameState(gs).size());
}
BENCHMARK(BM_EncodeMidGame)->Unit(benchmark::kMicrosecond);

void BM_DecodeMidGame(benchmark::State& state) {
  const std::vector<uint8_t> bytes = EncodeGameState(MidGame());
  for (auto _ : state) {
    Result<GameState> gs = DecodeGameState(bytes);
    if (!gs) state.SkipWithError(gs.reason().c_str());
    benchmark::DoNotOptimize(gs);
  }
}
BENCHMARK(BM_DecodeMidGame)->Unit(benchmark::kMicrosecond);

// The saved game's round trip: the table to bytes and the bytes back into a table, as the undo copy
// and a save are made (bench/codec_vs_mono.sh measures the same beside .NET's own serializer).
void BM_RoundTripMidGame(benchmark::State& state) {
  const GameState gs = MidGame();
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = EncodeGameState(gs);
    Result<GameState> copy = DecodeGameState(bytes);
    if (!copy) state.SkipWithError(copy.reason().c_str());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_RoundTripMidGame)->Unit(benchmark::kMicrosecond);

// Loading and saving again a freshly dealt four-player game: all 146 cards on the table.
void BM_DecodeEncodeFreshDeal(benchmark::State& state) {
  const std::vector<uint8_t> bytes = EncodeGameState(GameState::GenerateNewState(4, 15, 0.5f, 1));
  for (auto _ : state) {
    Result<GameState> gs = DecodeGameState(bytes);
    if (!gs) state.SkipWithError(gs.reason().c_str());
    std::vector<uint8_t> again = EncodeGameState(*gs);
    benchmark::DoNotOptimize(again.data());
  }
}
BENCHMARK(BM_DecodeEncodeFreshDeal)->Unit(benchmark::kMicrosecond);

// What the driver does before every move: the state to the stored text, and that text back into
// the copy for undo.
void BM_SavedGameRoundTripMidGame(benchmark::State& state) {
  const GameState gs = MidGame();
  for (auto _ : state) {
    const std::optional<std::string> text = GameController::SerializeState(gs);
    std::optional<GameState> copy = GameController::Deserialize(*text);
    if (!copy) state.SkipWithError("the copy could not be made");
    benchmark::DoNotOptimize(copy);
  }
  state.counters["text"] = static_cast<double>(GameController::SerializeState(gs)->size());
}
BENCHMARK(BM_SavedGameRoundTripMidGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
