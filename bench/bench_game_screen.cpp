#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "app/ScreenNumbers.h"
#include "app/ScreenSetups.h"
#include "play/GameController.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

namespace {

// The game screen with a fresh store, drawn offscreen, its log silent.
struct Screen {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "cardgame-bench-prefs";
  OffscreenRenderer screen;
  SdlCanvas canvas{screen.renderer, CARDGAME_BENCH_ASSETS};
  World world;
  SceneDrawer drawer;
  Screen() {
    Log::RemoveAllSinks();
    std::filesystem::remove_all(folder);
    InitPreferences(folder);
    Preferences().SetInt(TUTORIAL_TIPS_KEY, 1);  // the table alone, without the first game's tips over it
    world.SetWindowSize({1280, 800});
    RegisterScreens(world);
    world.GetScreens().Open(screens::GAME);
    for (int i = 0; i < 150; ++i) Frame();
  }
  ~Screen() {
    ShutdownPreferences();
    std::filesystem::remove_all(folder);
    Log::ResetSinks();
  }
  void Frame() {
    world.Frame(1.0 / 60.0);
    drawer.Draw(world, canvas, 1, Color{0, 0, 0, 1});
    SDL_RenderPresent(screen.renderer);
    canvas.EndFrame();
  }
};
}  // namespace

// A drawn frame while the computer players play: the human seat is played by the computer player's
// chooser too, so every frame is one of a round in motion; a finished game is followed by a new one.
static void BM_ComputerRoundFrame(benchmark::State& state) {
  Screen s;
  GameController::instance->ToggleAutoPlay();
  int64_t moving = 0;
  for (auto _ : state) {
    s.Frame();
    if (s.world.Tweens().Playing() > 0) ++moving;
    if (GameController::instance && GameController::instance->GameEnded()) {
      state.PauseTiming();
      s.world.GetScreens().Open(screens::GAME);
      for (int i = 0; i < 70; ++i) s.Frame();
      GameController::instance->ToggleAutoPlay();
      state.ResumeTiming();
    }
  }
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ComputerRoundFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

// A frame of the human player's turn with nothing moving: what a wake-up for a due routine costs
// (the window draws nothing then).
static void BM_IdleHumanTurnFrame(benchmark::State& state) {
  Screen s;
  for (int i = 0; i < 120; ++i) s.Frame();
  for (auto _ : state) s.world.Frame(1.0 / 60.0);
  state.counters["tweens"] = static_cast<double>(s.world.Tweens().Playing());
}
BENCHMARK(BM_IdleHumanTurnFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
