#pragma once

#include "runtime/Component.h"

namespace xol::core {

// Marks an element for debugging: it is switched off as soon as it is made, so players never see it.
class DebugElement : public runtime::Component {
 protected:
  void Awake() override;
};

}  // namespace xol::core
