#pragma once

#include <string>

#include "runtime/Component.h"

namespace xol::core {

// The version of the runtime the game runs on, as the version label shows it.
std::string RuntimeVersion();

// Shows "<application version> [<runtime version>]" on the text label of its element.
class VersionLabelController : public runtime::Component {
 protected:
  void Start() override;
};

}  // namespace xol::core
