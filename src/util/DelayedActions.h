#pragma once

#include <functional>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace xol::core {

using Action = std::function<void()>;

// Waits delaySeconds of game time, then runs the action once. Even with 0 the action runs in a
// later frame, never inside the call that starts the routine.
runtime::Routine RunWithDelay(Action action, float delaySeconds);
// Waits startDelay, then runs the action and waits interval, over and over until stopped.
runtime::Routine RunWithInterval(Action action, float startDelay, float interval);

// The same, started on a component that owns them: they end with it or when the handle is stopped.
runtime::RoutineHandle ExecuteDelayed(runtime::Component& behaviour, Action action, float delaySeconds);
runtime::RoutineHandle ExecuteWithInterval(runtime::Component& behaviour, Action action, float startDelaySeconds,
                                           float intervalSeconds);

}  // namespace xol::core
