#include <benchmark/benchmark.h>

#include "ads/Dispatcher.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;
using xol::AdMediator::Dispatcher;

// A frame of an otherwise empty world with the dispatcher: what it costs when nothing is queued
// (one flag test, no lock) ...
static void BM_DispatcherIdleFrame(benchmark::State& state) {
  World world;
  HeadlessRunner run(world);
  Dispatcher::Create(world);
  run.Step();
  for (auto _ : state) run.Step();
}
BENCHMARK(BM_DispatcherIdleFrame);

// ... and when eight actions, queued from another thread's point of view, run in it.
static void BM_DispatcherEightActionsFrame(benchmark::State& state) {
  World world;
  HeadlessRunner run(world);
  Dispatcher::Create(world);
  run.Step();
  int ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) Dispatcher::RunOnMainThread([&ran] { ++ran; });
    run.Step();
  }
  benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_DispatcherEightActionsFrame);

// The empty world alone, to read the two above against.
static void BM_EmptyFrame(benchmark::State& state) {
  World world;
  HeadlessRunner run(world);
  run.Step();
  for (auto _ : state) run.Step();
}
BENCHMARK(BM_EmptyFrame);

BENCHMARK_MAIN();
