/*
 * Plays tweens and sequences in a world without a window and compares the card's place, scale and
 * alpha with what game time should have made of them. The tests make their tweens first, then let
 * the headless runner advance whole frames, and read the state between runs. Values read in
 * mid-flight or at a callback get a tolerance where a frame's length matters, while end values are
 * compared exactly.
 */
#include <gtest/gtest.h>

#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {
// The order of the members matters: the runner and the card are both made from the world, so it
// has to be declared first.
struct Fixture {
  World world;
  HeadlessRunner run{world};
  GameObject& card = world.CreateObject("card");
};
}  // namespace

TEST(Tween, AMoveEasesOutAndEndsExactlyAtItsTarget) {
  Fixture f;
  TweenPtr move = MoveTo(f.card, {10, 0, -5}, 1.0f);
  EXPECT_FLOAT_EQ(move->Duration(), 1.0f);
  f.run.RunFor(0.5f);
  // Out-quad: three quarters of the way at half time.
  EXPECT_NEAR(f.card.Position().x, 7.5f, 0.05f);
  // Runs to 1.1 s, past the end at 1 s. The exact comparison that follows holds only if the last
  // update lands on the target itself and does not overshoot.
  f.run.RunFor(0.6f);
  EXPECT_EQ(f.card.Position(), (Vec3{10, 0, -5}));
  EXPECT_TRUE(move->IsComplete());
  EXPECT_EQ(f.world.Tweens().Playing(), 0u);
}

TEST(Tween, ASequenceLastsAsLongAsItsLongestPart) {
  Fixture f;
  GameObject& other = f.world.CreateObject("other");
  SequencePtr seq = NewSequence(f.world);
  seq->Insert(0, MoveTo(f.card, {1, 0, 0}, 0.5f));
  seq->Insert(0, ScaleTo(other, {2, 2, 2}, 0.25f));
  seq->Insert(0, FadeTo(f.card, 0.0f, 0.2f));
  EXPECT_FLOAT_EQ(seq->Duration(), 0.5f);
  bool done = false;
  seq->OnComplete([&] { done = true; });
  f.run.RunFor(0.3f);
  EXPECT_EQ(other.LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_FLOAT_EQ(f.card.Alpha(), 0.0f);
  EXPECT_FALSE(done);
  f.run.RunFor(0.25f);
  EXPECT_TRUE(done);
  EXPECT_EQ(f.card.Position(), (Vec3{1, 0, 0}));
}

TEST(Tween, AppendJoinIntervalsAndCallbacksPlaceParts) {
  Fixture f;
  std::vector<std::pair<std::string, double>> log;
  // The text is copied into each callback because the callback outlives this call; the log and the
  // fixture are captured by reference and outlive the run.
  auto note = [&](std::string what) { return [&, what] { log.emplace_back(what, f.world.Time().time); }; };
  SequencePtr seq = NewSequence(f.world);
  seq->AppendCallback(note("start"));
  seq->Append(MoveTo(f.card, {1, 0, 0}, 0.5f));
  seq->Join(ScaleTo(f.card, {3, 3, 3}, 0.25f));  // with the move, at 0
  seq->AppendInterval(0.5f);                      // the move ends at 0.5, then a gap
  seq->AppendCallback(note("after gap"));
  // Placed at an absolute time, so it neither follows the gap nor lengthens the sequence, and it
  // fires second although it was added last.
  seq->InsertCallback(0.25f, note("quarter"));
  EXPECT_FLOAT_EQ(seq->Duration(), 1.0f);
  f.run.RunFor(1.2f);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].first, "start");
  // Callbacks run inside a frame, so one placed at 0 sees the time of the first frame, 1/60 s. The
  // later ones are allowed 0.02 s, a little over one frame.
  EXPECT_NEAR(log[0].second, 1.0 / 60, 1e-6);
  EXPECT_EQ(log[1].first, "quarter");
  EXPECT_NEAR(log[1].second, 0.25 + 1.0 / 60, 0.02);
  EXPECT_EQ(log[2].first, "after gap");
  EXPECT_NEAR(log[2].second, 1.0 + 1.0 / 60, 0.02);
}

// The outer sequence waits until 0.5 s, then the inner one moves the card along x until 0.75 s and
// along y until 1 s. The checks fall at 0.4, 0.75 and 1.1 s.
TEST(Tween, NestedSequencesPlayInsideTheirParent) {
  Fixture f;
  SequencePtr inner = NewSequence(f.world);
  inner->Append(MoveTo(f.card, {2, 0, 0}, 0.25f));
  inner->Append(MoveTo(f.card, {2, 2, 0}, 0.25f));
  SequencePtr outer = NewSequence(f.world);
  outer->AppendInterval(0.5f);
  outer->Append(inner);
  EXPECT_FLOAT_EQ(outer->Duration(), 1.0f);
  f.run.RunFor(0.4f);
  EXPECT_EQ(f.card.Position(), (Vec3{0, 0, 0}));  // the inner sequence waits for its place
  f.run.RunFor(0.35f);
  EXPECT_EQ(f.card.Position(), (Vec3{2, 0, 0}));
  f.run.RunFor(0.35f);
  EXPECT_EQ(f.card.Position(), (Vec3{2, 2, 0}));
  EXPECT_TRUE(inner->IsComplete());
  EXPECT_TRUE(outer->IsComplete());
}

// A plain kill leaves the card where it is and skips the completion callback; Kill(true) puts it
// on the target and runs the callback.
TEST(Tween, KillStopsWhereItIsOrJumpsToTheEnd) {
  Fixture f;
  bool completed = false;
  TweenPtr move = MoveTo(f.card, {10, 0, 0}, 1.0f);
  move->OnComplete([&] { completed = true; });
  f.run.RunFor(0.5f);
  move->Kill();
  const Vec3 at = f.card.Position();
  f.run.RunFor(1.0f);
  EXPECT_EQ(f.card.Position(), at);
  EXPECT_TRUE(move->IsKilled());
  EXPECT_FALSE(completed);

  TweenPtr second = MoveTo(f.card, {-4, 0, 0}, 1.0f);
  second->OnComplete([&] { completed = true; });
  // No frame has run since this tween was made, so the jump to the end must work for a tween that
  // has not started.
  second->Kill(true);
  EXPECT_EQ(f.card.Position(), (Vec3{-4, 0, 0}));
  EXPECT_TRUE(completed);
}

TEST(Tween, StartValuesAreTakenWhenTheTweenFirstRuns) {
  Fixture f;
  SequencePtr seq = NewSequence(f.world);
  seq->AppendInterval(0.2f);
  seq->Append(MoveTo(f.card, {4, 0, 0}, 0.2f));
  f.card.SetPosition({2, 0, 0});  // moved after the tween was made
  // The move runs from 0.2 to 0.4 s, so this stops halfway through it: with out-quad easing, x is
  // about 2 + 0.75 * 2 = 3.5.
  f.run.RunFor(0.3f);
  EXPECT_GT(f.card.Position().x, 2.0f);
  EXPECT_LT(f.card.Position().x, 4.0f);
}

TEST(Tween, AnEmptySequenceEndsAtOnceAndAGoneTargetEndsItsTween) {
  Fixture f;
  SequencePtr empty = NewSequence(f.world);
  EXPECT_FLOAT_EQ(empty->Duration(), 0.0f);
  f.run.Step();
  EXPECT_TRUE(empty->IsComplete());

  TweenPtr move = MoveTo(f.card, {5, 5, 0}, 1.0f);
  f.run.Step();
  f.world.Destroy(f.card);
  // The target is gone before the tween is done, and the tween must leave the playing list without
  // reaching its end.
  f.run.Step(2);
  EXPECT_FALSE(move->IsPlaying());
  EXPECT_EQ(f.world.Tweens().Playing(), 0u);
}

TEST(Tween, GameTimeDrivesTweens) {
  Fixture f;
  // Linear, so that half the time means half the way. The result is not kept: the world goes on
  // playing the tween without it.
  MoveTo(f.card, {1, 0, 0}, 0.5f)->SetEase(Ease::Linear);
  f.world.SetTimeScale(0);
  f.run.RunFor(1.0f);
  EXPECT_EQ(f.card.Position(), (Vec3{0, 0, 0}));
  f.world.SetTimeScale(2);
  // At double speed 0.125 s counts as 0.25 s of game time, half of the 0.5 s move. That is seven
  // and a half frames, and the tolerance covers the odd half.
  f.run.RunFor(0.125f);
  EXPECT_NEAR(f.card.Position().x, 0.5f, 0.05f);
}

// Moves and waits glide, and frames may come at half the rate while they are all that plays; a
// scale or fade playing at the same time, or a finger down, needs every frame.
TEST(Tween, OnlyMovesAndWaitsPlayingAreAGlide) {
  // The sequence moves until 0.5 s, waits until 0.7 s and scales until 1 s; it is looked at near
  // 0.1, 0.6 and 0.8 s.
  Fixture f;
  EXPECT_FALSE(f.world.OnlyGliding());  // nothing plays at all
  SequencePtr seq = NewSequence(f.world);
  seq->Append(MoveTo(f.card, {1, 0, 0}, 0.5f));
  seq->AppendInterval(0.2f);
  seq->Append(ScaleTo(f.card, {2, 2, 2}, 0.3f));
  f.run.RunFor(0.1f);
  EXPECT_TRUE(f.world.OnlyGliding());
  f.run.RunFor(0.5f);  // waiting between the move and the scale
  EXPECT_TRUE(f.world.OnlyGliding());
  f.run.RunFor(0.2f);  // the scale plays
  EXPECT_FALSE(f.world.OnlyGliding());
  f.run.RunFor(0.3f);

  MoveLocalTo(f.card, {0, 3, 0}, 1.0f);
  f.run.RunFor(0.1f);
  EXPECT_TRUE(f.world.OnlyGliding());
  // The fade ends half a second later while the longer move still plays, so the world goes back to
  // gliding before the finger comes down.
  FadeTo(f.card, 0.5f, 0.5f);
  f.run.RunFor(0.1f);
  EXPECT_FALSE(f.world.OnlyGliding());
  f.run.RunFor(0.5f);
  EXPECT_TRUE(f.world.OnlyGliding());
  f.world.GetInput().PointerDown(10, 10);
  EXPECT_FALSE(f.world.OnlyGliding());
}
