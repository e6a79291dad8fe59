/*
 * Rolls a row of digit wheels on a headless world and reads the result from where the digit labels
 * stand, so a wrong position fails even if the stored values are right. A test makes its counter
 * through Counter, sets targetValue on the counter or on one wheel, then lets the runner advance
 * frames. The two Shown functions turn label positions back into text, and Resting tells when a
 * roll has ended. The last test follows a flying score text frame by frame until it is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "stats/counter/AnimatedCounterController.h"
#include "stats/counter/DigitAnimator.h"

using namespace runtime;

namespace {

// A counter made as a screen makes one, on a parent away from the origin.
struct Counter {
  // run and screen are both initialised from world, so world has to be declared before them.
  World world;
  HeadlessRunner run{world};
  GameObject& screen = world.CreateObject("screen");

  // With the parent at (3, 2), a local position mistaken for a world position gives a wrong number
  // instead of passing by luck.
  AnimatedCounterController& Make(int wheels) {
    screen.SetLocalPosition({3, 2, 0});
    return MakeAnimatedCounter(screen, wheels);
  }
};

// The digit a player sees in the wheel's window: the element resting within half a label of it.
std::string Shown(const DigitAnimator& wheel) {
  // Labels stand one height apart, so a resting wheel has one match. The test is strict: two
  // labels at exactly +h/2 and -h/2 both fail it and the answer is "?".
  for (const TextLabel* e : wheel._elements)
    if (std::abs(e->Object().LocalPosition().y) < wheel.LabelHeight() / 2) return e->Text();
  return "?";
}

// The wheels' digits from left to right as they stand on screen.
std::string Shown(const AnimatedCounterController& counter) {
  // Sorts a copy by world x, so the text does not depend on the order in which the counter keeps
  // its wheels, and the counter itself stays as it was.
  std::vector<const DigitAnimator*> wheels(counter._digitAnimators.begin(), counter._digitAnimators.end());
  std::sort(wheels.begin(), wheels.end(),
            [](auto* a, auto* b) { return a->Object().Position().x < b->Object().Position().x; });
  std::string digits;
  for (const DigitAnimator* w : wheels) digits += Shown(*w);
  return digits;
}

// Both halves are needed: right after targetValue is set the wheel may not be moving yet, and must
// not count as resting.
bool Resting(const DigitAnimator& wheel) { return !wheel.animating && wheel._currentValue == wheel.targetValue; }

}  // namespace

TEST(DigitAnimator, CreationStacksTenZerosAboveTheWindowClippedToIt) {
  Counter c;
  AnimatedCounterController& counter = c.Make(3);
  ASSERT_EQ(counter._digitAnimators.size(), 3u);
  for (const DigitAnimator* wheel : counter._digitAnimators) {
    const float h = wheel->LabelHeight();
    ASSERT_GT(h, 0);
    for (size_t i = 0; i < 10; ++i) {
      const TextLabel& e = *wheel->_elements[i];
      EXPECT_EQ(e.Object().Name(), i == 0 ? "Digit-0" : "digit-" + std::to_string(i));
      EXPECT_EQ(e.Object().Parent(), &wheel->Object());
      // Element i stands i label heights up: with a height of 0.5, element 3 is at 1.5. At
      // creation just element 0 is inside the window, and clipping hides the other nine.
      EXPECT_FLOAT_EQ(e.Object().LocalPosition().y, static_cast<float>(i) * h);
      EXPECT_EQ(e.Text(), "0");
      EXPECT_EQ(e.clipTo, &wheel->Object()) << "element " << i;
    }
    EXPECT_EQ(wheel->Object().RectHeight(), h) << "the window is one label high";
  }
}

TEST(AnimatedCounter, ShowsTheLowestDigitsOfTheTargetWithLeadingZeros) {
  struct Case {
    int wheels;
    int target;
    const char* shown;
  } cases[] = {{5, 407, "00407"}, {3, 12345, "345"}, {4, 90, "0090"}};
  // Missing places are filled with zeros (90 on four wheels is 0090) and surplus high digits are
  // dropped (12345 on three wheels is 345).
  for (const Case& k : cases) {
    Counter c;
    AnimatedCounterController& counter = c.Make(k.wheels);
    counter.targetValue = k.target;
    c.run.RunFor(1.5f);  // one poll and one full roll
    EXPECT_EQ(Shown(counter), k.shown) << k.target << " on " << k.wheels << " wheels";
    // The counter holds the whole target, 12345, even where its wheels show 345.
    EXPECT_EQ(counter._currentValue, k.target);
  }
}

TEST(AnimatedCounter, TwoChangesBetweenPollsRollOnceToTheLaterValue) {
  Counter c;
  AnimatedCounterController& counter = c.Make(1);
  DigitAnimator& wheel = *counter._digitAnimators[0];
  int rolls = 0;
  bool was = false;
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      c.run.Step();
      // Adds one when the wheel moves in this frame but did not in the frame before, so a long
      // roll counts once.
      rolls += wheel.animating && !was;
      was = wheel.animating;
    }
  };
  step(21);  // just past the first poll
  counter.targetValue = 5;
  // The 5 is replaced six frames later, before the next poll has seen it.
  step(6);
  counter.targetValue = 7;
  step(150);
  EXPECT_EQ(rolls, 1);
  EXPECT_EQ(Shown(wheel), "7");
}

TEST(DigitAnimator, RollsForwardThroughEveryDigitOnTheWay) {
  struct Case {
    int from, to;
    const char* passes;
  } cases[] = {{8, 3, "890123"}, {3, 8, "345678"}, {9, 0, "90"}};
  for (const Case& k : cases) {
    Counter c;
    DigitAnimator& wheel = *c.Make(1)._digitAnimators[0];
    wheel.targetValue = k.from;
    // The wheel first has to rest on the starting digit; otherwise the roll from creation would
    // mix with the one measured.
    ASSERT_TRUE(c.run.RunUntil([&] { return Resting(wheel); }, 2));

    wheel.targetValue = k.to;
    const double start = c.world.Time().time;
    std::string passes;
    auto note = [&] {
      const std::string now = Shown(wheel);
      // Notes a digit when it differs from the last one noted, so many frames on 8 give a single
      // "8". A "?" would be noted too and fail the comparison.
      if (passes.empty() || passes.back() != now[0]) passes += now;
    };
    note();
    // One frame runs before the first check, and the limit of three seconds ends the loop if the
    // wheel does not come to rest.
    do {
      c.run.Step();
      note();
    } while (!Resting(wheel) && c.world.Time().time - start < 3);
    EXPECT_EQ(passes, k.passes) << k.from << " to " << k.to;
    // Five digits from 8 to 3 and one digit from 9 to 0 take the same time.
    EXPECT_NEAR(c.world.Time().time - start, wheel.animationDuration, 0.05) << k.from << " to " << k.to;
  }
}

TEST(DigitAnimator, ShowsOneDigitOfAnyTarget) {
  struct Case {
    // Above nine the digit stops at 9 (14 gives 9, not its last digit 4), and a negative number
    // loses its sign.
    int target, shown;
  } cases[] = {{14, 9}, {-4, 4}, {9, 9}};
  for (const Case& k : cases) {
    Counter c;
    DigitAnimator& wheel = *c.Make(1)._digitAnimators[0];
    wheel.targetValue = k.target;
    c.run.RunFor(1.2f);
    EXPECT_EQ(Shown(wheel), std::to_string(k.shown)) << "given " << k.target;
    EXPECT_EQ(wheel._currentValue, k.shown) << "given " << k.target;
  }
}

TEST(AnimatedCounter, DeltaScoreFliesToTheCounterWhileScalingThenIsGone) {
  Counter c;
  AnimatedCounterController& counter = c.Make(3);
  GameObject& templateObject = c.world.CreateObject("deltaScoreTemplate");
  // The flight's start has just x and y, so the depth of -9 expected below can come from the
  // template alone.
  templateObject.SetLocalPosition({0, 0, -9});
  templateObject.SetRect(2, 0.5f);
  templateObject.AddComponent<TextLabel>().SetText("+0");
  templateObject.SetActive(false);  // a template is never seen itself
  counter.deltaScoreTemplate = templateObject.GetComponent<TextLabel>();
  counter.animationSeconds = 0.8f;
  counter.endScale = {0.5f, 0.5f, 1};

  const SequencePtr flight = counter.AnimateDeltaScore(12, {-4, -1});
  GameObject* flying = nullptr;
  // The call returns the sequence, not the text object, so the object is found among the counter's
  // children by its text.
  for (GameObject* child : counter.Object().Children())
    if (auto* l = child->GetComponent<TextLabel>(); l && l->Text() == "+12") flying = child;
  ASSERT_NE(flying, nullptr);
  EXPECT_TRUE(flying->ActiveInHierarchy());
  EXPECT_EQ(flying->Position(), (Vec3{-4, -1, -9}));

  const Vec3 target = counter.Object().Position();
  std::weak_ptr<GameObject> alive = flying->weak_from_this();
  Vec3 halfway, last, lastScale;
  double goneAt = -1;
  while (c.world.Time().time < 2) {
    c.run.Step();
    // expired() has to be asked first: once the object is freed, flying points to nothing and must
    // not be used.
    if (alive.expired() || flying->IsDestroyed()) {
      goneAt = c.world.Time().time;
      break;
    }
    last = flying->Position();
    lastScale = flying->LocalScale();
    // Overwritten until 0.4 s, half of the 0.8 s flight, so it ends up holding the middle of the
    // way.
    if (c.world.Time().time <= 0.4) halfway = last;
  }
  // goneAt stays -1 if the text outlives the loop, which fails here.
  EXPECT_NEAR(goneAt, counter.animationSeconds, 0.05);
  EXPECT_TRUE(flight->IsComplete());
  EXPECT_GT(halfway.x, -4.0f);
  EXPECT_LT(halfway.x, target.x);
  EXPECT_NEAR(last.x, target.x, 0.05f);
  EXPECT_NEAR(last.y, target.y, 0.05f);
  EXPECT_FLOAT_EQ(last.z, -9) << "the text keeps its depth";
  EXPECT_NEAR(lastScale.x, 0.5f, 0.01f);
  EXPECT_NEAR(lastScale.y, 0.5f, 0.01f);
}
