#pragma once

#include "runtime/Component.h"

namespace runtime {
class GameObject;
}

// Shows one promotion button, picked at random among the children of contentParent that are
// switched on, and switches the others off.
class GameSuggestionController : public runtime::Component {
 public:
  runtime::GameObject* contentParent = nullptr;

 protected:
  // Start, not Awake: every button of the screen has woken by then, and one without a package
  // has already switched itself off.
  void Start() override;
};
