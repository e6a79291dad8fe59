/*
 * Checks a two-state switch that runs an action on a change, and a scaler that grows or shrinks a
 * panel over time. The scaler is driven in two ways: by direct calls (ScaleTo, Maximize, Minimize)
 * and by its maximize flag, whose changes are noticed as frames run. Scaled sets the panel's scale
 * and the flag before the first frame, because that frame takes them as the starting point.
 */
#include <gtest/gtest.h>

#include <vector>

#include "util/BooleanStateMachine.h"
#include "util/TransformScaler.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {

struct Scaled {
  World world;
  HeadlessRunner run{world};
  GameObject& panel = world.CreateObject("panel");
  TransformScaler& scaler = panel.AddComponent<TransformScaler>();
  // The scaler looks at its flag and the panel's scale only from the first frame on.
  explicit Scaled(Vec3 madeWith, bool maximize = false) {
    panel.SetLocalScale(madeWith);
    scaler.maximize = maximize;
  }
  float X() const { return panel.LocalScale().x; }
};

}  // namespace

TEST(BooleanStateMachine, RunsTheActionOfAChangeOnlyAndToleratesAbsentOnes) {
  std::vector<bool> ran;
  BooleanStateMachine machine(false, [&] { ran.push_back(true); }, [&] { ran.push_back(false); });
  // The machine starts at false, so this is no change and runs nothing.
  machine.SetState(false);
  machine.SetState(true);
  machine.SetState(true);
  machine.SetState(false);
  EXPECT_EQ(ran, (std::vector<bool>{true, false}));
  EXPECT_FALSE(machine.state());

  // With both actions absent the state still has to follow.
  BooleanStateMachine bare(true, nullptr, {});
  bare.SetState(false);
  bare.SetState(true);
  EXPECT_TRUE(bare.state());
}

TEST(TransformScaler, ScaleToWithoutADurationSetsTheScaleAtOnce) {
  for (float duration : {0.0f, -1.0f}) {
    SCOPED_TRACE(duration);
    Scaled s({0, 0, 1});
    s.scaler.ScaleTo({3, 4, 5}, duration);
    // No frame has run: a duration of zero or less sets the scale inside the call.
    EXPECT_EQ(s.panel.LocalScale(), (Vec3{3, 4, 5}));
  }
}

TEST(TransformScaler, ScaleToIsLinearAndEndsExactlyOnTheTarget) {
  Scaled s({0, 0, 2});
  s.scaler.ScaleTo({2, 4, 2}, 1.0f);
  s.run.RunFor(0.5f);
  // Half of one second gives x = 1 and y = 2. The margins fit speeds of 2 and 4 per second,
  // allowing 0.02 s of drift in both.
  EXPECT_NEAR(s.X(), 1.0f, 0.04f);
  EXPECT_NEAR(s.panel.LocalScale().y, 2.0f, 0.08f);
  s.run.RunFor(0.55f);
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{2, 4, 2}));
  // The routine has to end with the scaling, not idle on.
  EXPECT_EQ(s.world.Routines().Count(), 0u);
}

TEST(TransformScaler, MaximizeAndMinimizeKeepTheDepthScaleAndTheirOwnDurations) {
  Scaled s({0, 0, 2});
  // Two different durations, so using one in place of the other would show.
  s.scaler.maximizeDuation = 0.5f;
  s.scaler.minimizeDuation = 0.2f;
  s.scaler.Maximize();
  s.run.RunFor(0.45f);
  EXPECT_LT(s.X(), 1.0f);
  s.run.RunFor(0.1f);
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{1, 1, 2}));
  s.scaler.Minimize();
  s.run.RunFor(0.25f);
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{0, 0, 2}));
  // Direct calls leave the flag alone, so the next frames do not undo them.
  EXPECT_FALSE(s.scaler.maximize);
}

TEST(TransformScaler, MinimizeDuringMaximizeStopsItAndShrinksFromWhereItIs) {
  Scaled s({0, 0, 1});
  s.scaler.Maximize();
  s.run.RunFor(0.15f);
  const float reached = s.X();
  // Makes sure the scaling really was under way; near 0 or 1 the rest would prove little.
  ASSERT_GT(reached, 0.2f);
  ASSERT_LT(reached, 0.8f);
  s.scaler.Minimize();
  EXPECT_EQ(s.world.Routines().Dump().size(), 1u);  // only the shrinking one is left
  float previous = reached;
  for (int frame = 0; frame < 30; ++frame) {
    s.run.Step();
    // Equal is allowed because the scale stays at 0 once shrinking has ended.
    EXPECT_LE(s.X(), previous) << "frame " << frame;
    previous = s.X();
  }
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{0, 0, 1}));
}

TEST(TransformScaler, AFlagTrueOnTheFirstFrameDoesNotAnimateUntilItChanges) {
  Scaled s({0.5f, 0.5f, 1}, true);
  s.run.RunFor(0.5f);
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{0.5f, 0.5f, 1}));

  // This is the first change of the flag, so the first one to animate.
  s.scaler.maximize = false;
  s.run.RunFor(0.4f);
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{0, 0, 1}));

  s.scaler.maximize = true;
  s.run.RunFor(0.4f);
  EXPECT_EQ(s.panel.LocalScale(), (Vec3{1, 1, 1}));
}
