#include "runtime/FramePacer.h"

namespace runtime {

FramePacer::FramePacer(Now now, Sleep sleep, double refreshRate) : now_(std::move(now)), sleep_(std::move(sleep)) {
  SetRefreshRate(refreshRate);
}

void FramePacer::SetRefreshRate(double hz) {
  interval_ = 1.0 / (hz >= 20 && hz <= 1000 ? hz : DEFAULT_RATE);
}

void FramePacer::FramePresented(int intervals) {
  const double now = now_();
  if (!started_) {
    started_ = true;
    due_ = now + interval_;
    return;
  }
  // A slower frame stretches the slot that is running.
  if (intervals > 1) due_ += interval_ * (intervals - 1);
  // Less than half a millisecond early is not worth a sleep that may oversleep a vsync.
  if (due_ - now > 0.0005) sleep_(due_ - now);
  // Slots follow one another so that the rate holds on average; after a slow frame or an idle wait
  // the next slot starts from now instead of letting frames catch up in a burst.
  const double after = now_();
  due_ = after > due_ + interval_ ? after + interval_ : due_ + interval_;
}

}  // namespace runtime
