/*
 * Holds the next screen request and one background load until the World collects them at the end
 * of a frame.
 */
#include "runtime/Screens.h"

namespace runtime {

void Screens::Open(int screen) {
  pending_ = screen;
  if (load_ && load_->screen_ != screen) {
    load_->cancelled_ = true;
    load_.reset();
  }
}

std::shared_ptr<ScreenLoad> Screens::LoadInBackground(int screen) {
  if (load_) load_->cancelled_ = true;
  load_ = std::shared_ptr<ScreenLoad>(new ScreenLoad(screen));
  return load_;
}

std::optional<int> Screens::TakePending() {
  // An explicit request wins: the released load fills pending_ only when it is empty.
  if (load_ && load_->released_ && !load_->cancelled_ && !pending_) pending_ = load_->screen_;
  std::optional<int> next = pending_;
  pending_.reset();
  return next;
}

void Screens::Opened(int screen) {
  current_ = screen;
  if (load_ && load_->screen_ == screen) {
    load_->done_ = true;
    load_.reset();
  }
}

}  // namespace runtime
