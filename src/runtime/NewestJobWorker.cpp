#include "runtime/NewestJobWorker.h"

#include <utility>

#include "runtime/Threads.h"

namespace runtime {

bool NewestJobWorker::HasThread() { return HAS_THREADS; }

NewestJobWorker::~NewestJobWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void NewestJobWorker::Post(std::function<void()> job) {
  if (!HAS_THREADS) {
    job();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    waiting_ = std::move(job);
    // Started with the first job: a worker that is never asked to do anything costs no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void NewestJobWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !waiting_ && !running_; });
}

void NewestJobWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return waiting_ || stopping_; });
    if (!waiting_) return;
    std::function<void()> job = std::exchange(waiting_, nullptr);
    running_ = true;
    lock.unlock();
    job();
    // The job's captures go before anyone hears that the worker is idle.
    job = nullptr;
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace runtime
