#pragma once

#include <functional>
#include <vector>

#include "runtime/Component.h"

namespace xol::core {

// Runs the screen's handlers when the platform back key goes down.
class GlobalKeyInputHandler : public runtime::Component {
 public:
  std::vector<std::function<void()>> onEscape;

 protected:
  void Update() override;
};

}  // namespace xol::core
