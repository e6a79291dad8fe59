#pragma once

#include <cstdint>

#include "extras/ActionList.h"
#include "runtime/Component.h"

// Runs onTapsLimitReached on the (taps + 1)-th tap of a series: a series starts when a tap comes
// more than `seconds` after the series start (real time since the program started).
// It takes the taps of its element itself (the element needs a touchable rectangle); a layout that
// puts a Button there instead can add Tap to the button's onClick.
class TimeLimitedCounter : public runtime::Component {
 public:
  int32_t taps = 0;
  float seconds = 0;
  ActionList onTapsLimitReached;

  void Tap();

  bool HandlesTouches() const override { return true; }
  void OnTouch(const runtime::Touch&) override { Tap(); }

 private:
  int32_t _clickCounter = 0;
  float _startTime = 0;
};
