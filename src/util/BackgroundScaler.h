#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace runtime {
class Camera;
class SpriteRenderer;
}  // namespace runtime

namespace xol::core {

// Stretches the background picture on its element to fill the camera's view every frame; its
// aspect follows the screen's, nothing is cropped.
class BackgroundScaler : public runtime::Component {
 public:
  runtime::Camera* targetCamera = nullptr;  // the main camera when not set
  runtime::Rect boundsToScale;
  runtime::SpriteRenderer* _renderer = nullptr;
  float scaleY = 0;
  float scaleX = 0;

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace xol::core
