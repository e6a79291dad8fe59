/*
 * Times one synthetic scene three ways: a world frame drawn with real pixels through SdlCanvas,
 * the same frame drawn on a canvas whose draw calls are empty, and a world frame with nothing
 * moving and no drawing. BuildBusyScene fills a fresh World for each benchmark. In the two drawn
 * ones KeepFiftyMoving runs before World::Frame, and the drawer then walks the result. Each frame
 * advances a fixed 1/60 s, so the motion follows the frame count, not the machine's speed.
 */
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include "runtime/Camera.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

namespace {
// A busy table: 200 card-sized sprites, 100 labels, 50 of the sprites moving at any time.
void BuildBusyScene(World& world) {
  world.SetWindowSize({1280, 720});
  world.CreateObject("camera").AddComponent<Camera>().orthographicSize = 5;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = world.CreateObject("sprite" + std::to_string(i));
    // Twenty columns by ten rows, 0.8 apart: sprite 45 falls in column 5, row 2, at (-4, -2.4)
    // with z -3. The rects are 1.0 high, so neighbouring rows overlap.
    o.SetLocalPosition({-8.0f + static_cast<float>(i % 20) * 0.8f, -4.0f + static_cast<float>(i / 20) * 0.8f, -static_cast<float>(i % 7)});
    o.SetRect(0.7f, 1.0f);
    auto& s = o.AddComponent<SpriteRenderer>();
    s.color = {0.9f, 0.3f + 0.003f * static_cast<float>(i), 0.3f, 1};
    s.cornerRadius = 0.08f;
  }
  for (int i = 0; i < 100; ++i) {
    GameObject& o = world.CreateObject("label" + std::to_string(i));
    // Five rows 1.6 apart, so the labels share the places of every second sprite row; their z of
    // -10 lies beyond the sprites' 0 to -6.
    o.SetLocalPosition({-8.0f + static_cast<float>(i % 20) * 0.8f, -4.0f + static_cast<float>(i / 20) * 1.6f, -10});
    o.SetRect(0.7f, 0.5f);
    o.AddComponent<TextLabel>().SetText(std::to_string(i % 12 + 1));
    o.GetComponent<TextLabel>()->fontSize = 0.4f;
  }
}

void KeepFiftyMoving(World& world, int frame) {
  if (frame % 30 != 0) return;
  for (int i = 0; i < 50; ++i) {
    // Steps of 4 pick 50 different sprites, and the set shifts by one with each batch: frame 0
    // takes 0, 4 up to 196, frame 30 takes 1, 5 up to 197.
    GameObject* o = world.Find("sprite" + std::to_string((i * 4 + frame / 30) % 200));
    if (!o) continue;
    const Vec3 p = o->Position();
    // Half a second is 30 frames of 1/60 s, the interval between batches, so one batch ends about
    // when the next begins.
    MoveTo(*o, {p.x, p.y + ((frame / 30) % 2 ? 0.3f : -0.3f), p.z}, 0.5f);
  }
}
}  // namespace

static void BM_BusyFrameDrawn(benchmark::State& state) {
  OffscreenRenderer screen{1280, 720};
  SdlCanvas canvas(screen.renderer, CARDGAME_BENCH_ASSETS);
  World world;
  BuildBusyScene(world);
  SceneDrawer drawer;
  int frame = 0;
  for (auto _ : state) {
    KeepFiftyMoving(world, frame++);
    world.Frame(1.0 / 60.0);
    canvas.Clear({0, 0.2f, 0.1f, 1});
    drawer.Draw(world, canvas, 1);
    SDL_RenderPresent(screen.renderer);
    canvas.EndFrame();
  }
  state.counters["drawn"] = static_cast<double>(drawer.Drawn());
  // Read once after the loop: the tweens playing at the end of the run, not an average.
  state.counters["tweens"] = static_cast<double>(world.Tweens().Playing());
}
BENCHMARK(BM_BusyFrameDrawn)->Unit(benchmark::kMicrosecond);

// The same frame without the pixels: the scene walk, layout and draw calls, recorded by a canvas
// that does nothing, to tell our cost from the software rasteriser's.
static void BM_BusyFrameSceneOnly(benchmark::State& state) {
  struct NullCanvas : Canvas {
    struct M : FontMetrics {
      // Layout still needs sizes, so text gets half its font size per byte: "12" at size 0.4 is
      // 0.4 wide.
      float Width(std::string_view t, float s) override { return static_cast<float>(t.size()) * s * 0.5f; }
      float LineHeight(float s) override { return s * 1.2f; }
      float Ascent(float s) override { return s; }
    } metrics;
    Vec2 OutputSize() const override { return {1280, 720}; }
    void FillRoundedQuad(const std::array<Vec2, 4>&, float, Color) override {}
    void DrawPicture(const std::string&, const std::array<Vec2, 4>&, Color) override {}
    Vec2 PictureSize(const std::string&) override { return {}; }
    void DrawText(const TextLayout&, Vec2, Color, float, bool) override {}
    FontMetrics& Metrics(bool) override { return metrics; }
    // The paint callback is dropped without being run, so its work is not in this figure.
    void DrawCached(const std::string&, const std::array<Vec2, 4>&, const std::function<void(Canvas&, Vec2)>&, Rect) override {}
    void SetClip(const Rect&) override {}
    void ClearClip() override {}
  } canvas;
  World world;
  BuildBusyScene(world);
  SceneDrawer drawer;
  int frame = 0;
  for (auto _ : state) {
    KeepFiftyMoving(world, frame++);
    world.Frame(1.0 / 60.0);
    drawer.Draw(world, canvas, 1);
  }
}
BENCHMARK(BM_BusyFrameSceneOnly)->Unit(benchmark::kMicrosecond);

// A frame in which nothing moves: what the loop pays when it wakes for a due routine.
static void BM_IdleFrame(benchmark::State& state) {
  World world;
  BuildBusyScene(world);
  world.Frame(1.0 / 60.0);
  for (auto _ : state) world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
