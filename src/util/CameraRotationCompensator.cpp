/*
 * Rebuilds the rotation each frame from the one saved in Awake, so the camera's turn is applied
 * once and never accumulates.
 */
#include "util/CameraRotationCompensator.h"

#include "runtime/Camera.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace xol::core {

void CameraRotationCompensator::Awake() { origRotation = Object().Rotation(); }

void CameraRotationCompensator::Update() {
  const runtime::Camera* camera = GetWorld().MainCamera();
  if (!camera) return;
  Object().SetRotation(origRotation * camera->Object().Rotation());
}

}  // namespace xol::core
