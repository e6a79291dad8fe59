#pragma once

#include <functional>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Input.h"

// Runs its actions when one of its keys goes down, unless a dialog is up or a text field takes the
// keys.
class KeyShortcut : public runtime::Component {
 public:
  std::vector<runtime::Key> keys;
  std::vector<std::function<void()>> onPress;

 protected:
  void Update() override;
};
