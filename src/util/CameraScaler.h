#pragma once

#include <array>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace runtime {
class Camera;
class GameObject;
}  // namespace runtime

namespace xol::core {

// Fits the camera on its element to a world rectangle every frame: the rectangle stays wholly
// visible and centred, with bars where the screen's shape differs from it.
class CameraScaler : public runtime::Component {
 public:
  runtime::GameObject* rectToBeVisible = nullptr;
  std::array<runtime::Vec3, 4> corners{};
  runtime::Camera* cam = nullptr;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace xol::core
