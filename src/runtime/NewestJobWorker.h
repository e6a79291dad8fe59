#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace runtime {

// A thread of its own that runs the jobs posted to it one at a time, in order; a job posted while
// another waits replaces the waiting one, so only the newest of a burst runs. For work where the
// newest result makes every older one useless, such as writing a whole file again.
class NewestJobWorker {
 public:
  NewestJobWorker() = default;
  // Runs the waiting job, then ends the thread.
  ~NewestJobWorker();
  NewestJobWorker(const NewestJobWorker&) = delete;
  NewestJobWorker& operator=(const NewestJobWorker&) = delete;

  // False in a build without threads (a browser build without them): Post then runs the job at
  // once, on the caller's thread.
  static bool HasThread();

  void Post(std::function<void()> job);
  // Returns once no job waits or runs.
  void WaitIdle();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> waiting_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace runtime
