/*
 * Counts the taps of a timed series and runs the actions when the count exceeds the limit.
 */
#include "extras/TimeLimitedCounter.h"

#include "runtime/World.h"

void TimeLimitedCounter::Tap() {
  const float now = static_cast<float>(GetWorld().Time().realTime);
  if (now - _startTime > seconds) {
    _startTime = now;
    _clickCounter = 1;
  } else {
    ++_clickCounter;
  }
  if (_clickCounter > taps) {
    // Cleared before the actions run, so they find the count already reset.
    _clickCounter = 0;
    _startTime = 0;
    RunActions(onTapsLimitReached);
  }
}
