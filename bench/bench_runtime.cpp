/*
 * Times a world's frame while component updates, waiting routines and tween sequences all run. The
 * routines never end, so the load lasts however many frames are timed, and each frame advances by
 * a fixed step whatever the machine's speed.
 */
#include <benchmark/benchmark.h>

#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {
struct Spinner : Component {
  float angle = 0;
  void Update() override {
    // Scaled by the frame's time, so the turn is 90 degrees per second at any frame rate.
    angle += GetWorld().Time().deltaTime * 90.0f;
    Object().SetLocalRotation(Quat::FromDegreesZ(angle));
  }
};

Routine Ticking(int* counter) {
  while (true) {
    ++*counter;
    co_await WaitSeconds(0.05f);
  }
}

Routine Looping(GameObject* target) {
  while (true) {
    SequencePtr seq = NewSequence(target->GetWorld());
    // Both inserts start at 0 and run together; the append follows at 0.5, so a round lasts one
    // second.
    seq->Insert(0, MoveTo(*target, {target->Position().x, 5, -1}, 0.5f));
    seq->Insert(0, ScaleTo(*target, {1.2f, 1.2f, 1}, 0.5f));
    seq->Append(MoveTo(*target, {target->Position().x, 0, -1}, 0.5f));
    co_await WaitFor(seq);
  }
}
}  // namespace

// One frame of a busy screen: 1,000 objects with a component each, 200 routines (100 waiting on
// time, 100 each replaying a tween sequence when it ends), so 100 sequences in play.
static void BM_BusyFrame(benchmark::State& state) {
  World world;
  HeadlessRunner run(world);
  int ticks = 0;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 1000; ++i) {
    GameObject& o = world.CreateObject("object" + std::to_string(i));
    // Rows of 40: object 45 lands at (5, 1).
    o.SetLocalPosition({static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
    spinners.push_back(&o.AddComponent<Spinner>());
  }
  for (int i = 0; i < 100; ++i) spinners[static_cast<size_t>(i)]->StartRoutine("tick", Ticking(&ticks));
  for (int i = 0; i < 100; ++i) {
    // Objects 500 to 599, apart from the ticking 0 to 99.
    Spinner* s = spinners[static_cast<size_t>(500 + i)];
    s->StartRoutine("loop", Looping(&s->Object()));
  }
  run.Step(10);
  for (auto _ : state) world.Frame(1.0 / 60.0);
  // Read once after the loop: the last frame's count, no average.
  state.counters["tweens"] = static_cast<double>(world.Tweens().Playing());
  state.counters["routines"] = static_cast<double>(world.Routines().Count());
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
