/*
 * Coroutines that wait and then call an action, with helpers that start them on a component under
 * fixed routine names.
 */
#include "util/DelayedActions.h"

namespace xol::core {

// The action is taken by value, so the coroutine keeps its own copy across the wait.
runtime::Routine RunWithDelay(Action action, float delaySeconds) {
  co_await runtime::WaitSeconds(delaySeconds);
  if (action) action();
}

runtime::Routine RunWithInterval(Action action, float startDelay, float interval) {
  co_await runtime::WaitSeconds(startDelay);
  while (true) {
    if (action) action();
    // The interval counts from the action's return, and an empty action leaves the loop waiting
    // on.
    co_await runtime::WaitSeconds(interval);
  }
}

runtime::RoutineHandle ExecuteDelayed(runtime::Component& behaviour, Action action, float delaySeconds) {
  return behaviour.StartRoutine("ExecuteDelayed", RunWithDelay(std::move(action), delaySeconds));
}

runtime::RoutineHandle ExecuteWithInterval(runtime::Component& behaviour, Action action, float startDelaySeconds,
                                           float intervalSeconds) {
  return behaviour.StartRoutine("ExecuteWithInterval",
                                RunWithInterval(std::move(action), startDelaySeconds, intervalSeconds));
}

}  // namespace xol::core
