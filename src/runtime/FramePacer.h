#pragma once

#include <functional>

namespace runtime {

// Keeps drawn frames at most at the display's rate, whatever the renderer says about vsync: SDL's
// software renderer claims vsync and presents a couple of thousand frames a second, and a GPU
// driver may be told by its user to ignore it. A present that blocks for vsync already takes a
// whole interval, and then nothing more is waited.
class FramePacer {
 public:
  using Now = std::function<double()>;          // seconds on a steady clock
  using Sleep = std::function<void(double)>;    // sleeps that many seconds
  static constexpr double DEFAULT_RATE = 60.0;  // when the display does not say

  FramePacer(Now now, Sleep sleep, double refreshRate = 0);
  // Frames per second of the display; 0 or an unlikely value means unknown.
  void SetRefreshRate(double hz);
  double Interval() const { return interval_; }
  // After a frame is presented: waits until the next frame's slot begins, that many display
  // intervals after this one's.
  void FramePresented(int intervals = 1);

 private:
  Now now_;
  Sleep sleep_;
  double interval_ = 1.0 / DEFAULT_RATE;
  double due_ = 0;
  bool started_ = false;
};

}  // namespace runtime
