#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <optional>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "play/GameController.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/draw/SceneDump.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

namespace {

// The game screen with a fresh store in a window of the benchmark's size (its two arguments),
// drawn offscreen by the software renderer as the window draws it, its log silent.
struct Screen {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "cardgame-bench-prefs";
  OffscreenRenderer screen;
  SdlCanvas canvas{screen.renderer, CARDGAME_BENCH_ASSETS};
  std::optional<PreferenceStore> store;
  World world;
  SceneDrawer drawer;
  // Resumes saved when given, else deals a new game.
  explicit Screen(const benchmark::State& state, const GameState* saved = nullptr)
      : screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))) {
    Log::RemoveAllSinks();
    std::filesystem::remove_all(folder);
    store.emplace(folder);
    store->SetInt(TUTORIAL_TIPS_KEY, 1);  // the table alone, without the first game's tips over it
    if (saved) store->SetString(GameController::STATE_KEY, GameController::SerializeState(*saved).value_or(""));
    const auto w = static_cast<float>(state.range(0)), h = static_cast<float>(state.range(1));
    world.SetWindowSize({w, h});
    world.SetOverlayScale(std::min(w / 1280.0f, h / 720.0f));  // as the window sets it
    RegisterScreens(world, {.preferences = *store});
    world.GetScreens().Open(screens::GAME);
    for (int i = 0; i < 150; ++i) Frame();
  }
  ~Screen() {
    // The store's writer may still be writing into the folder.
    if (store) store->WaitIdle();
    std::filesystem::remove_all(folder);
    Log::ResetSinks();
  }
  // A frame as the window's loop has it: drawn while something moves or after a change.
  void Frame() {
    const bool animating = world.IsAnimating();
    world.Frame(1.0 / 60.0);
    const bool changed = world.TakeChanged();
    if (!(animating || changed || world.IsAnimating())) return;
    drawer.Draw(world, canvas, 1, Color{0, 0, 0, 1});
    SDL_RenderPresent(screen.renderer);
    canvas.EndFrame();
  }
};

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  for (auto [w, h] : {std::pair{1280, 800}, {1920, 1080}, {2560, 1440}}) b->Args({w, h});
}

// A card of the human seat's hand, to be moved about.
GameObject* SomeHandCard(World& world) {
  for (const auto& o : world.Objects())
    if (!o->IsDestroyed() && o->ActiveInHierarchy() && o->Parent() == nullptr && o->Name().find('(') != std::string::npos &&
        o->Position().y < -2 && o->Position().x > 0)
      return o.get();
  return nullptr;
}
}  // namespace

// A frame while the computer players play: the human seat is played by the computer player's
// chooser too, so every frame is one of a round in motion; a finished game is followed by a new one.
static void BM_BusyRoundFrame(benchmark::State& state) {
  Screen s(state);
  GameDriver(s.world)->ToggleAutoPlay();
  int64_t moving = 0;
  for (auto _ : state) {
    s.Frame();
    if (s.world.Tweens().Playing() > 0) ++moving;
    if (GameController* driver = GameDriver(s.world); driver && driver->GameEnded()) {
      state.PauseTiming();
      s.world.GetScreens().Open(screens::GAME);
      for (int i = 0; i < 70; ++i) s.Frame();
      GameDriver(s.world)->ToggleAutoPlay();
      state.ResumeTiming();
    }
  }
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusyRoundFrame)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The human player's turn with one card gliding to and fro over the still table.
static void BM_StillTableOneCardMoving(benchmark::State& state) {
  Screen s(state);
  for (int i = 0; i < 120; ++i) s.Frame();
  GameObject* card = SomeHandCard(s.world);
  if (!card) {
    state.SkipWithError("no hand card");
    return;
  }
  const Vec3 home = card->Position();
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 40 == 0) MoveTo(*card, {home.x + ((frame / 40) % 2 ? 1.5f : 0.0f), home.y + 1, home.z}, 0.6f);
    s.Frame();
  }
}
BENCHMARK(BM_StillTableOneCardMoving)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// The whole table drawn again, as after a change of the window's size.
static void BM_WholeTableDrawn(benchmark::State& state) {
  Screen s(state);
  for (int i = 0; i < 120; ++i) s.Frame();
  for (auto _ : state) {
    s.world.MarkChanged();
    s.Frame();
  }
}
BENCHMARK(BM_WholeTableDrawn)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// The scene dump of a busy table, as a scripted game takes it after every move.
static void BM_GameScreenDump(benchmark::State& state) {
  Screen s(state);
  GameDriver(s.world)->ToggleAutoPlay();
  for (int i = 0; i < 200; ++i) s.Frame();
  size_t bytes = 0;
  for (auto _ : state) bytes = DumpScene(s.world).size();
  state.counters["objects"] = static_cast<double>(s.world.Objects().size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GameScreenDump)->Args({1280, 800})->Unit(benchmark::kMillisecond);

// One redraw of the whole table in the human player's turn, its moves played to their end at once:
// every pile, seat and card view takes what it shows from the table.
static void BM_TableRedraw(benchmark::State& state) {
  Screen s(state);
  GameController& driver = *GameDriver(s.world);
  for (auto _ : state) driver.SynchWithBackend()->Kill(true);
}
BENCHMARK(BM_TableRedraw)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// A frame of the human player's turn with nothing moving: what a wake-up for a due routine costs
// (the window draws nothing then).
static void BM_IdleHumanTurnFrame(benchmark::State& state) {
  Screen s(state);
  for (int i = 0; i < 120; ++i) s.Frame();
  for (auto _ : state) s.world.Frame(1.0 / 60.0);
  state.counters["tweens"] = static_cast<double>(s.world.Tweens().Playing());
}
BENCHMARK(BM_IdleHumanTurnFrame)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// What one lay of the human player on a discard pile costs the main thread: the undo point, the
// rule, the stored table and the redraw, up to where the move waits for its card to land. Each lay
// is taken back (untimed) so that the same card is laid every time.
static void BM_HumanLay(benchmark::State& state) {
  GameState start = GameState::GenerateNewState(2, 15, 0.5f, 7);
  // A 1 in the hand, swapped in from the game stock: the table stays one that a game can reach.
  CardList& hand = start.players[0].handCards;
  const auto one = std::find_if(start.cardStock.begin(), start.cardStock.end(), [](const CardPtr& c) { return c->value == 1; });
  if (one == start.cardStock.end()) {
    state.SkipWithError("no 1 in the game stock");
    return;
  }
  std::swap(*one, hand.front());
  const int32_t laid = hand.front()->id;
  Screen s(state, &start);
  for (int i = 0; i < 120; ++i) s.Frame();
  auto settle = [&](GameController& driver) {
    for (int i = 0; i < 600 && (driver.MoveRunning() || s.world.Tweens().Playing() > 0); ++i) s.Frame();
  };
  for (auto _ : state) {
    GameController* driver = GameDriver(s.world);
    CardPtr card;
    for (const CardPtr& c : driver->gameState.players[0].handCards)
      if (c->id == laid) card = c;
    if (!card) {
      state.SkipWithError("the card is not in the hand");
      return;
    }
    driver->LayOnDiscardPile(card, 0);
    state.PauseTiming();
    settle(*driver);
    if (driver->gameState.discardPiles[0].size() != 1) {
      state.SkipWithError("the card was not laid");
      return;
    }
    driver->UndoMove();
    settle(*driver);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HumanLay)->Args({1280, 800})->Unit(benchmark::kMicrosecond)->Iterations(400);

BENCHMARK_MAIN();
