#pragma once

#include "runtime/Component.h"

namespace runtime {
class Camera;
class GameObject;
}  // namespace runtime

namespace xol::core {

// Keeps a world object over an interface element: every frame it takes the element's screen
// place, seen through the camera, keeping its own depth.
class UIAnker : public runtime::Component {
 public:
  runtime::GameObject* masterElement = nullptr;  // an overlay object
  runtime::Camera* camera = nullptr;             // the main camera when not set

 protected:
  void Update() override;
};

}  // namespace xol::core
