/*
 * Passes a component's requests on to the world of its object, so object_ must be set before these
 * calls are made.
 */
#include "runtime/Component.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace runtime {

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
  // The world is told only of real changes, and after the flag holds the new value.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GetWorld().EnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(std::string name, Routine routine) {
  // A destroyed component starts nothing; the caller gets a default handle.
  if (destroyed_) return RoutineHandle();
  return GetWorld().Routines().Start(this, std::move(name), std::move(routine));
}

void Component::StopAllRoutines() { GetWorld().Routines().StopAll(this); }

}  // namespace runtime
