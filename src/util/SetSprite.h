#pragma once

#include "runtime/Component.h"

namespace xol::core {

// Gives the picture on its element the ribbon named like the element.
class SetSprite : public runtime::Component {
 protected:
  void Start() override;
};

}  // namespace xol::core
