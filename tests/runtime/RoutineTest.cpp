/*
 * Steps a headless world frame by frame and checks when coroutine routines resume, in what order,
 * and how they end. Starting a routine runs its body at once up to the first wait; after that it
 * only moves on when the runner steps. Times are therefore exact frame counts and do not depend on
 * the speed of the machine. The last tests apply the same stepping to the delayed and repeated
 * actions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RuntimeFixtures.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "util/DelayedActions.h"

using namespace runtime;

namespace {
// Empty, since routines only need some component to belong to.
struct Owner : Component {};

// The runner and the owner are both initialised from the world, and members are initialised in
// declaration order, so the world must stay first.
struct Fixture {
  World world;
  HeadlessRunner run{world};
  Owner& owner = world.CreateObject("owner").AddComponent<Owner>();
};
}  // namespace

TEST(Routine, WaitsAQuarterSecondOfGameTime) {
  for (const float scale : {1.0f, 0.5f}) {
    Fixture f;
    f.world.SetTimeScale(scale);
    // Start values no resume can produce, so a routine that never resumes fails the checks.
    double resumedAt = -1;
    int64_t resumedFrame = -1;
    // The lambda is kept in a variable because a coroutine reaches its captures through the
    // closure object, which must live as long as the body still runs.
    auto body = [&]() -> Routine {
      co_await WaitSeconds(0.25f);
      resumedAt = f.world.Time().realTime;
      resumedFrame = f.world.Time().frameCount;
    };
    f.owner.StartRoutine("pause", body());
    f.run.RunFor(1.0f);
    EXPECT_NEAR(resumedAt, 0.25 / scale, 1e-3) << "time scale " << scale;
    // 15 frames for a quarter second means 60 frames per second. At half speed the same game time
    // takes 0.5 real seconds, or 30 frames.
    EXPECT_EQ(resumedFrame, scale == 1.0f ? 15 : 30);
  }
}

TEST(Routine, EachKindOfWait) {
  Fixture f;
  std::vector<std::string> steps;
  bool flag = false;
  SequencePtr seq;
  auto body = [&]() -> Routine {
    steps.push_back("start " + std::to_string(f.world.Time().frameCount));
    co_await NextFrame();
    steps.push_back("next frame " + std::to_string(f.world.Time().frameCount));
    co_await WaitUntil([&] { return flag; });
    steps.push_back("condition " + std::to_string(f.world.Time().frameCount));
    seq = NewSequence(f.world);
    seq->AppendInterval(0.5f);
    co_await WaitFor(seq);
    steps.push_back(std::string("tween ended ") + (seq->IsComplete() ? "complete" : "running"));
    // Game time stands still from here, so only a wait on real time can still finish.
    f.world.SetTimeScale(0);
    co_await WaitRealSeconds(0.5f);
    steps.push_back("real time");
  };
  f.owner.StartRoutine("kinds", body());
  EXPECT_EQ(steps, (std::vector<std::string>{"start 0"}));  // runs up to its first wait when started
  f.run.Step(3);
  // Three frames have passed with the condition false; set now, it is noticed in the next step,
  // hence "condition 4".
  flag = true;
  f.run.Step();
  f.run.RunFor(0.6f);
  f.run.RunFor(0.6f);
  EXPECT_EQ(steps, (std::vector<std::string>{"start 0", "next frame 1", "condition 4", "tween ended complete", "real time"}));
  EXPECT_EQ(f.world.Routines().Count(), 0u);
}

TEST(Routine, AwaitingARoutineRunsItToItsEnd) {
  Fixture f;
  std::vector<std::string> steps;
  // The name is taken by value, so the coroutine owns a copy that is still valid after its wait.
  auto inner = [&](std::string name) -> Routine {
    steps.push_back(name + " begins");
    co_await WaitSeconds(0.1f);
    steps.push_back(name + " ends");
  };
  // Never suspends, which checks that awaiting a routine that ends at once still resumes the outer
  // one.
  auto instant = [&]() -> Routine {
    steps.push_back("instant");
    co_return;
  };
  auto outer = [&]() -> Routine {
    co_await inner("first");
    co_await instant();
    co_await inner("second");
    steps.push_back("outer ends");
  };
  f.owner.StartRoutine("outer", outer());
  f.run.RunFor(0.5f);
  EXPECT_EQ(steps, (std::vector<std::string>{"first begins", "first ends", "instant", "second begins", "second ends",
                                             "outer ends"}));
}

TEST(Routine, EndsWhenStoppedOrWithItsOwner) {
  Fixture f;
  int ticks = 0;
  struct Probe {
    bool* destroyed;
    ~Probe() { *destroyed = true; }
  };
  bool localsDestroyed = false;
  auto ticker = [&]() -> Routine {
    // Its destructor reveals when the coroutine's locals are destroyed; the endless loop never
    // leaves the scope by itself.
    Probe probe{&localsDestroyed};
    while (true) {
      ++ticks;
      co_await NextFrame();
    }
  };
  RoutineHandle handle = f.owner.StartRoutine("ticker", ticker());
  f.run.Step(3);
  EXPECT_TRUE(handle.IsRunning());
  EXPECT_EQ(handle.Name(), "ticker");
  handle.Stop();
  f.run.Step(3);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(localsDestroyed);
  // One tick at the start and one for each of the first three steps; the three steps after Stop
  // add none.
  EXPECT_EQ(ticks, 4);

  localsDestroyed = false;
  RoutineHandle second = f.owner.StartRoutine("ticker", ticker());
  EXPECT_EQ(f.world.Routines().Dump(), (std::vector<std::string>{"owner: ticker waits for next frame"}));
  // Nobody stops this one: destroying the owner's object must end it and free its locals by the
  // next step.
  f.world.Destroy(f.owner.Object());
  f.run.Step();
  EXPECT_FALSE(second.IsRunning());
  EXPECT_TRUE(localsDestroyed);
  EXPECT_EQ(f.world.Routines().Count(), 0u);
  second.Stop();  // harmless once ended
}

// The exception must not leave Step or disturb the neighbour, which counts once at the start and
// once in each of three frames, 4 in all.
TEST(Routine, AFailureIsLoggedAndEndsOnlyThatRoutine) {
  Fixture f;
  LogCapture log;
  auto failing = [&]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("Unexpected card");
  };
  int other = 0;
  auto counting = [&]() -> Routine {
    while (true) {
      ++other;
      co_await NextFrame();
    }
  };
  f.owner.StartRoutine("round", failing());
  f.owner.StartRoutine("count", counting());
  f.run.Step(3);
  EXPECT_EQ(other, 4);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].text, "Routine round failed: Unexpected card");
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
}

// Even without a delay the action does not run inside the call, so the caller can finish its own
// work first.
TEST(DelayedActions, ADelayOfZeroRunsInALaterFrame) {
  Fixture f;
  int runs = 0;
  xol::core::ExecuteDelayed(f.owner, [&] { ++runs; }, 0.0f);
  EXPECT_EQ(runs, 0);
  f.run.Step();
  EXPECT_EQ(runs, 1);
  f.run.Step(5);
  EXPECT_EQ(runs, 1);
}

TEST(DelayedActions, AnIntervalRunsAtTwoThreeFourSeconds) {
  Fixture f;
  std::vector<double> at;
  // The first number is the delay before the first run, the second the gap between runs: 2, 3 and
  // 4 seconds fit into 4.5.
  RoutineHandle handle = xol::core::ExecuteWithInterval(f.owner, [&] { at.push_back(f.world.Time().time); }, 2.0f, 1.0f);
  f.run.RunFor(4.5f);
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 2.0 + static_cast<double>(i), 0.02);
  handle.Stop();
  f.run.RunFor(2.0f);
  EXPECT_EQ(at.size(), 3u);

  at.clear();
  // Runs at 0.5 and 1.0 seconds. The handle is not kept, so only the end of the owner can stop it.
  xol::core::ExecuteWithInterval(f.owner, [&] { at.push_back(f.world.Time().time); }, 0.5f, 0.5f);
  f.run.RunFor(1.2f);
  EXPECT_EQ(at.size(), 2u);
  f.world.Destroy(f.owner.Object());
  f.run.RunFor(2.0f);
  EXPECT_EQ(at.size(), 2u);
}
