#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace runtime {

class Component;
class Tween;
struct Clock;

// What a suspended routine waits for. A wait never ends in the frame in which it began.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameTime, RealTime, Condition, Tween };
  Kind kind = Kind::None;
  int64_t sinceFrame = 0;
  double until = 0;
  std::function<bool()> condition;
  std::weak_ptr<Tween> tween;

  bool Ready(const Clock& clock) const;
  std::string Describe(const Clock& clock) const;
};

// A C++20 coroutine run by the frame loop on behalf of a component:
//   Routine Blink() { while (true) { co_await WaitSeconds(0.5f); Toggle(); } }
//   StartRoutine("blink", Blink());
// It runs up to its first wait when started. co_await on another Routine runs that one to its end.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    promise_type* child = nullptr;
    promise_type* parent = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle GetHandle() const { return handle_; }

  bool await_ready() const noexcept { return Done(); }
  bool await_suspend(Handle parent);
  void await_resume();

 private:
  Handle handle_;
};

// Awaitables for use inside a routine.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
WaitAwaiter NextFrame();
WaitAwaiter WaitSeconds(float gameSeconds);
WaitAwaiter WaitRealSeconds(float realSeconds);
WaitAwaiter WaitUntil(std::function<bool()> condition);
// The end of a tween sequence: completed or killed (an absent tween has ended already).
WaitAwaiter WaitFor(std::shared_ptr<Tween> tween);

struct RoutineEntry;

// Stops a started routine; harmless after it has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineEntry> entry) : entry_(std::move(entry)) {}
  void Stop();
  bool IsRunning() const;
  std::string Name() const;

 private:
  std::weak_ptr<RoutineEntry> entry_;
};

struct RoutineEntry {
  Component* owner = nullptr;
  std::string name;
  Routine routine;
  bool stopped = false;
  bool executing = false;
};

// Resumes every running routine whose wait has ended, once per frame.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, std::string name, Routine routine);
  void StopAll(const Component* owner);
  void ResumeDue();
  size_t Count() const { return entries_.size(); }
  // Real seconds until the earliest wait may end, at this time scale; 0 for waits checked every
  // frame (a condition, the next frame, a tween), a large number when nothing waits.
  double NextWakeIn(double timeScale) const;
  // One line per routine: owner, name and what it waits for.
  std::vector<std::string> Dump() const;
  const Clock& GetClock() const { return clock_; }

 private:
  // Resumes the innermost routine of a chain while its waits are over; false once the chain ended.
  bool Step(RoutineEntry& entry);
  void Sweep();

  const Clock& clock_;
  std::vector<std::shared_ptr<RoutineEntry>> entries_;
  bool sweepNeeded_ = false;
};

// The clock of the running frame loop, for awaitables; set by the World.
const Clock& RoutineClock();
void SetRoutineClock(const Clock* clock);

}  // namespace runtime
