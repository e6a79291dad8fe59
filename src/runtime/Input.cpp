/*
 * Looks up and removes this frame's key presses, and passes the input focus between components.
 */
#include "runtime/Input.h"

#include <algorithm>

#include "runtime/Component.h"

namespace runtime {

bool Input::GetKeyDown(Key key) const { return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end(); }

void Input::ConsumeKeyDown(Key key) { std::erase(keysDown_, key); }

void Input::SetFocus(Component* component) {
  if (focus_ == component) return;
  Component* lost = focus_;
  focus_ = component;
  // Focus() already gives the new holder here.
  if (lost) lost->OnFocusLost();
}

}  // namespace runtime
