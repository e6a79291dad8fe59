#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace xol::core {

// Turns its element with the main camera, on top of the rotation it was made with.
class CameraRotationCompensator : public runtime::Component {
 public:
  runtime::Quat origRotation;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace xol::core
