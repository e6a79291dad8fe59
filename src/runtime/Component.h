#pragma once

#include <string>
#include <string_view>

#include "runtime/Input.h"
#include "runtime/Routine.h"

namespace runtime {

class GameObject;
class World;
class Drawable;

// Behaviour attached to an object. Callbacks, in the order they come:
//   Awake      once, when the object is first active in the hierarchy. Components made while a screen
//              is being set up (or inside World::Build) are woken together once all of them exist,
//              so Awake may look up its neighbours and settings set after AddComponent are in place.
//   OnEnable   after Awake, and each time the component becomes enabled and active again.
//   Start      once, before the first Update, in the frame after the component was woken.
//   Update     every frame while enabled and active in the hierarchy.
//   touches    between frames' updates, when a touch hits the object (see Input).
//   OnDisable  when disabled, deactivated or destroyed while enabled.
//   OnDestroy  at the end of the frame in which the object was destroyed (if it was ever woken).
// Routines started by a component end with it.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& Object() const { return *object_; }
  bool Attached() const { return object_ != nullptr; }
  World& GetWorld() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  RoutineHandle StartRoutine(std::string name, Routine routine);
  void StopAllRoutines();

  // The component as a drawable, if it is one: the scene asks every component every frame, and a
  // virtual call costs less than a cast.
  virtual Drawable* AsDrawable() { return nullptr; }

  // Touch handling: a component that returns true here receives the touch callbacks of its object.
  virtual bool HandlesTouches() const { return false; }
  virtual void OnTouchDown(const Touch&) {}
  virtual void OnTouchMove(const Touch&) {}
  virtual void OnTouchUp(const Touch&) {}
  // Down and up on the same object: a tap.
  virtual void OnTouch(const Touch&) {}
  // Text entry, for the component that has the input focus.
  virtual void OnTextInput(std::string_view) {}
  virtual void OnKey(Key) {}
  virtual void OnFocusLost() {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable has run without a matching OnDisable
  bool destroyed_ = false;
  uint64_t serial_ = 0;
};

}  // namespace runtime
