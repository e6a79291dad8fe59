/*
 * Sets the camera's orthographic size and centre from the rectangle's world corners, keeping the
 * camera's own z.
 */
#include "util/CameraScaler.h"

#include "runtime/Camera.h"
#include "runtime/GameObject.h"

namespace xol::core {

void CameraScaler::Awake() {
  if (!cam) cam = Object().GetComponent<runtime::Camera>();
}

void CameraScaler::Update() {
  if (!rectToBeVisible || !cam) return;
  corners = rectToBeVisible->WorldCorners();
  const float w = corners[2].x - corners[0].x;
  const float h = corners[1].y - corners[0].y;
  if (w <= 0 || h <= 0) return;
  const float a = cam->Aspect();
  // A 10 by 10 rectangle needs height 10 at aspect 2, but 10 / 0.5 = 20 at aspect 0.5.
  const float visibleHeight = w / h < a ? h : w / a;
  cam->orthographicSize = visibleHeight / 2;
  const runtime::Vec3 target = rectToBeVisible->Position();
  runtime::GameObject& camera = cam->Object();
  camera.SetPosition({target.x, target.y, camera.Position().z});
}

}  // namespace xol::core
