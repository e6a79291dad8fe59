#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace xol::AdMediator {

// A shared pointer that the ad network's threads and the main thread read and replace. A small lock
// instead of std::atomic<std::shared_ptr>: the one in libstdc++ 12 leaves its internal lock after a
// load with relaxed order, so a load and a later store are not ordered and the thread sanitizer
// reports them, at random, as a race.
template <typename T>
class SharedSlot {
 public:
  SharedSlot() = default;
  SharedSlot(std::shared_ptr<T> held) : held_(std::move(held)) {}  // NOLINT: reads like the pointer it holds
  SharedSlot(const SharedSlot&) = delete;
  SharedSlot& operator=(const SharedSlot&) = delete;

  std::shared_ptr<T> load() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void store(std::shared_ptr<T> next) { exchange(std::move(next)); }
  SharedSlot& operator=(std::shared_ptr<T> next) {
    store(std::move(next));
    return *this;
  }
  // The previous pointer is handed back, so that what it owned is released outside the lock.
  std::shared_ptr<T> exchange(std::shared_ptr<T> next) {
    std::lock_guard lock(mutex_);
    held_.swap(next);
    return next;
  }
  // Empties the slot only while it still holds `expected`; a newer pointer stays.
  std::shared_ptr<T> ResetIfHeld(const T* expected) {
    std::shared_ptr<T> dropped;
    std::lock_guard lock(mutex_);
    if (held_ && held_.get() == expected) dropped.swap(held_);
    return dropped;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> held_;
};

}  // namespace xol::AdMediator
