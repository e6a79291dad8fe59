#pragma once

#include "runtime/Component.h"

namespace xol::core {

// Shows its element on the chosen phone platforms only; on a desktop it is always hidden.
class PlatformDependendEnabler : public runtime::Component {
 public:
  bool enableIOS = false;
  bool enableAndroid = false;

 protected:
  void Awake() override;
};

}  // namespace xol::core
