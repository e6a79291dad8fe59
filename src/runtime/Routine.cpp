/*
 * Runs coroutines as cooperative routines that pause on waits and are resumed from a frame loop.
 * Each wait function builds a RoutineWait, and co_await moves it into the promise of the routine
 * that pauses. RoutineScheduler starts a routine at once, then ResumeDue steps each entry: it
 * follows the child links to the innermost routine, tests its wait and resumes it, going on with
 * the callers as they become free. Deadlines are taken from RoutineClock but tested against the
 * scheduler's clock_, so both must be the same clock. Ended entries are only marked and leave the
 * list in Sweep.
 */
#include "runtime/Routine.h"

#include <algorithm>
#include <cstdio>

#include "runtime/Clock.h"
#include "runtime/Component.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/Tween.h"

namespace runtime {

namespace {
// Not owned: the clock has to live until SetRoutineClock is given another one or nullptr, which
// brings back the fallback.
const Clock* g_clock = nullptr;
const Clock& FallbackClock() {
  static const Clock clock;
  return clock;
}
// Frame-start times add up in floating point; a wait of 0.25 s must not slip a frame on rounding.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

const Clock& RoutineClock() { return g_clock ? *g_clock : FallbackClock(); }
void SetRoutineClock(const Clock* clock) { g_clock = clock; }

bool RoutineWait::Ready(const Clock& clock) const {
  if (kind == Kind::None) return true;
  // A wait never ends in the frame it began in: one begun in frame 10 is ready in frame 11 at the
  // earliest, even WaitSeconds(0).
  if (clock.frameCount <= sinceFrame) return false;
  switch (kind) {
    case Kind::None:
    case Kind::NextFrame: return true;
    // With until at 0.25 and a summed time of 0.2499999, the tolerance makes the wait end now
    // instead of a frame later.
    case Kind::GameTime: return clock.time + TIME_EPSILON >= until;
    case Kind::RealTime: return clock.realTime + TIME_EPSILON >= until;
    case Kind::Condition: return !condition || condition();
    case Kind::Tween: {
      const auto t = tween.lock();
      // The tween is held weakly, so one that was destroyed ends the wait just like one that
      // stopped playing.
      return !t || !t->IsPlaying();
    }
  }
  return true;
}

std::string RoutineWait::Describe(const Clock& clock) const {
  char text[64];
  switch (kind) {
    case Kind::None: return "running";
    case Kind::NextFrame: return "next frame";
    case Kind::GameTime:
      std::snprintf(text, sizeof text, "%.3f s of game time", until - clock.time);
      return text;
    case Kind::RealTime:
      std::snprintf(text, sizeof text, "%.3f real s", until - clock.realTime);
      return text;
    case Kind::Condition: return "a condition";
    case Kind::Tween: return "a tween";
  }
  return "?";
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    // The source is left empty, so that exactly one Routine destroys the frame.
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// Runs when a routine awaits another. The links are set before the child runs, because Step finds
// the innermost routine through them. True keeps the parent suspended.
bool Routine::await_suspend(Handle parent) {
  promise_type& child = handle_.promise();
  child.parent = &parent.promise();
  parent.promise().child = &child;
  handle_.resume();
  if (!handle_.done()) return true;
  // Step must not descend into a routine that has ended.
  parent.promise().child = nullptr;
  return false;  // it ended at once: the parent goes on in the same frame
}

void Routine::await_resume() {
  // An error in an awaited routine is thrown again in its caller, and so climbs until something
  // catches it or it reaches the root, where Step logs it.
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  wait.sinceFrame = RoutineClock().frameCount;
  h.promise().wait = std::move(wait);
}

namespace {
RoutineWait WaitOf(RoutineWait::Kind kind) {
  RoutineWait w;
  w.kind = kind;
  return w;
}
}  // namespace

WaitAwaiter NextFrame() { return {WaitOf(RoutineWait::Kind::NextFrame)}; }

WaitAwaiter WaitSeconds(float gameSeconds) {
  RoutineWait w = WaitOf(RoutineWait::Kind::GameTime);
  // The time counts from this call, not from the co_await: called at 10.0 with 0.5, it is due at
  // 10.5 whenever it is awaited.
  w.until = RoutineClock().time + gameSeconds;
  return {std::move(w)};
}

WaitAwaiter WaitRealSeconds(float realSeconds) {
  RoutineWait w = WaitOf(RoutineWait::Kind::RealTime);
  w.until = RoutineClock().realTime + realSeconds;
  return {std::move(w)};
}

WaitAwaiter WaitUntil(std::function<bool()> condition) {
  RoutineWait w = WaitOf(RoutineWait::Kind::Condition);
  w.condition = std::move(condition);
  return {std::move(w)};
}

WaitAwaiter WaitFor(std::shared_ptr<Tween> tween) {
  RoutineWait w = WaitOf(RoutineWait::Kind::Tween);
  w.tween = tween;
  // Without a tween there is nothing to watch, and the routine simply goes on in the next frame.
  if (!tween) w.kind = RoutineWait::Kind::NextFrame;
  return {std::move(w)};
}

void RoutineHandle::Stop() {
  // Only a mark, so a routine may stop itself: it runs on to its next suspension and is not
  // resumed after that. The frame is destroyed by a later Sweep.
  if (auto e = entry_.lock()) e->stopped = true;
}

bool RoutineHandle::IsRunning() const {
  auto e = entry_.lock();
  return e && !e->stopped && !e->routine.Done();
}

std::string RoutineHandle::Name() const {
  auto e = entry_.lock();
  return e ? e->name : std::string();
}

RoutineScheduler::~RoutineScheduler() {
  // Routine frames may hold handles into each other; drop them while the scheduler still exists.
  entries_.clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, std::string name, Routine routine) {
  auto entry = std::make_shared<RoutineEntry>();
  entry->owner = owner;
  entry->name = std::move(name);
  entry->routine = std::move(routine);
  if (!entry->routine.Valid()) return RoutineHandle();
  // Listed before its first step, so that StopAll already finds it if the routine's own code calls
  // it.
  entries_.push_back(entry);
  RoutineHandle handle{entry};
  if (!Step(*entry)) sweepNeeded_ = true;
  return handle;
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) {
      e->stopped = true;
      sweepNeeded_ = true;
    }
  Sweep();
}

// False means that the entry has ended and can be swept; true means that it is still waiting,
// whether or not it ran now.
bool RoutineScheduler::Step(RoutineEntry& entry) {
  // A routine that ended within its start waits for the sweep; it must not be resumed again.
  if (entry.stopped || entry.routine.Done()) return false;
  Routine::promise_type* leaf = &entry.routine.GetHandle().promise();
  while (leaf->child) leaf = leaf->child;
  if (!leaf->wait.Ready(clock_)) return true;

  entry.executing = true;
  Routine::promise_type* current = leaf;
  while (true) {
    // The finished wait is dropped before the routine runs, along with whatever its condition
    // function held.
    current->wait = {};
    std::coroutine_handle<Routine::promise_type>::from_promise(*current).resume();
    if (entry.stopped) break;
    if (!std::coroutine_handle<Routine::promise_type>::from_promise(*current).done()) break;
    Routine::promise_type* parent = current->parent;
    if (!parent) break;
    // Unlinked first, because the resumed caller may destroy the child or await another one.
    parent->child = nullptr;
    current = parent;  // the awaited routine ended: its caller goes on in this frame
  }
  entry.executing = false;

  Routine::promise_type& root = entry.routine.GetHandle().promise();
  if (entry.routine.Done()) {
    // Errors of awaited routines have arrived here through their callers. Logging them keeps the
    // exception from leaving the scheduler, so one failure does not cost the other routines their
    // turn.
    if (root.error) {
      try {
        std::rethrow_exception(root.error);
      } catch (const std::exception& e) {
        Log::Error("Routine " + entry.name + " failed: " + e.what());
      } catch (...) {
        Log::Error("Routine " + entry.name + " failed");
      }
    }
    return false;
  }
  return !entry.stopped;
}

void RoutineScheduler::ResumeDue() {
  // Routines started during this pass have run already and are not resumed again.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    // This copy keeps the entry alive while it runs, even if a routine it starts makes the vector
    // reallocate.
    std::shared_ptr<RoutineEntry> entry = entries_[i];
    if (!Step(*entry)) sweepNeeded_ = true;
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  if (!sweepNeeded_) return;
  sweepNeeded_ = false;
  // Move the ended ones out first: destroying a frame may run destructors that start or stop routines.
  std::vector<std::shared_ptr<RoutineEntry>> ended;
  // An executing entry stays even when stopped, since its code is still on the call stack; Step
  // then returns false and asks for another sweep. The stable partition preserves the order of
  // starting.
  auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const std::shared_ptr<RoutineEntry>& e) {
    return e->executing || (!e->stopped && !e->routine.Done());
  });
  std::move(keep, entries_.end(), std::back_inserter(ended));
  entries_.erase(keep, entries_.end());
  ended.clear();
}

// Real seconds until the next routine can be due, 1e9 if none is. With 3 s of game time left and a
// scale of 2 that is 1.5; at scale 0 game time stands still and such a wait counts as 1e9.
double RoutineScheduler::NextWakeIn(double timeScale) const {
  double soonest = 1e9;
  for (const auto& e : entries_) {
    if (e->stopped || e->routine.Done()) continue;
    const Routine::promise_type* leaf = &e->routine.GetHandle().promise();
    while (leaf->child) leaf = leaf->child;
    const RoutineWait& w = leaf->wait;
    // Stays 0 for a next-frame wait or a condition, which have no known moment and need a look in
    // each frame.
    double in = 0;
    if (w.kind == RoutineWait::Kind::GameTime) {
      in = timeScale > 0 ? (w.until - clock_.time) / timeScale : 1e9;
    } else if (w.kind == RoutineWait::Kind::RealTime) {
      in = w.until - clock_.realTime;
    } else if (w.kind == RoutineWait::Kind::Tween) {
      // A playing tween keeps the loop drawing anyway; an ended one is seen on the next frame.
      in = 0;
    }
    soonest = std::min(soonest, std::max(in, 0.0));
  }
  return soonest;
}

std::vector<std::string> RoutineScheduler::Dump() const {
  std::vector<std::string> lines;
  for (const auto& e : entries_) {
    if (e->stopped || e->routine.Done()) continue;
    const Routine::promise_type* leaf = &e->routine.GetHandle().promise();
    while (leaf->child) leaf = leaf->child;
    // The owner is a plain pointer that is followed here, so a component must have its routines
    // stopped before it is destroyed.
    std::string owner = e->owner ? e->owner->Object().Path() : std::string("(none)");
    lines.push_back(owner + ": " + e->name + " waits for " + leaf->wait.Describe(clock_));
  }
  return lines;
}

}  // namespace runtime
