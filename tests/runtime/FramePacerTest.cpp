#include <gtest/gtest.h>

#include "runtime/FramePacer.h"

using runtime::FramePacer;

namespace {
// A clock that moves only when a frame is worked on or the pacer sleeps.
struct FakeTime {
  double now = 100;
  double slept = 0;
  FramePacer Pacer(double hz) {
    return FramePacer([this] { return now; }, [this](double s) { now += s, slept += s; }, hz);
  }
};
}  // namespace

// A renderer that claims vsync but presents at once would otherwise draw as fast as the machine goes.
TEST(FramePacer, KeepsFramesAtTheDisplayRateWhenPresentingTakesNoTime) {
  struct Case {
    double hz;
    double expectedRate;
  } cases[] = {{0, 60}, {60, 60}, {144, 144}, {5, 60}, {100000, 60}};
  for (const Case& c : cases) {
    FakeTime time;
    FramePacer pacer = time.Pacer(c.hz);
    const double start = time.now;
    for (int frame = 0; frame < 600; ++frame) {
      time.now += 0.0002;  // the frame's own work, then a present that returns at once
      pacer.FramePresented();
    }
    const double rate = 600 / (time.now - start);
    EXPECT_NEAR(rate, c.expectedRate, c.expectedRate * 0.01) << "display rate " << c.hz;
  }
}

TEST(FramePacer, DoesNotWaitAfterAPresentThatBlockedForVsync) {
  FakeTime time;
  FramePacer pacer = time.Pacer(60);
  for (int frame = 0; frame < 100; ++frame) {
    time.now += 1.0 / 60.0 + 0.0001;  // a present that waited for the display
    pacer.FramePresented();
  }
  EXPECT_LT(time.slept, 0.001);
}

TEST(FramePacer, ASlowFrameIsNotFollowedByABurst) {
  FakeTime time;
  FramePacer pacer = time.Pacer(60);
  for (int frame = 0; frame < 10; ++frame) {
    time.now += 0.001;
    pacer.FramePresented();
  }
  time.now += 0.2;  // one long frame (or an idle wait before it)
  pacer.FramePresented();
  const double before = time.now;
  for (int frame = 0; frame < 60; ++frame) {
    time.now += 0.001;
    pacer.FramePresented();
  }
  EXPECT_NEAR(time.now - before, 1.0, 0.02);
}

TEST(FramePacer, FramesOfTwoIntervalsComeAtHalfTheRate) {
  FakeTime time;
  FramePacer pacer = time.Pacer(60);
  const double start = time.now;
  for (int frame = 0; frame < 300; ++frame) {
    time.now += 0.0002;
    pacer.FramePresented(2);
  }
  EXPECT_NEAR(300 / (time.now - start), 30, 0.3);
}
