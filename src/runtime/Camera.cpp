/*
 * Converts points between world, view and screen pixels for a camera without rotation or
 * perspective. Screen conversions go through view points, and position and window size are read on
 * each call, so a move or resize needs no update.
 */
#include "runtime/Camera.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace runtime {

float Camera::Aspect() const {
  const Vec2 size = GetWorld().WindowSize();
  return size.y > 0 ? size.x / size.y : 1.0f;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 view) const {
  const Vec3 p = Object().Position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * Aspect();
  // With size 5 and aspect 2, a view x of 0.75 lies 0.5 * 10 = 5 units right of the camera.
  return {p.x + (view.x * 2.0f - 1.0f) * halfW, p.y + (view.y * 2.0f - 1.0f) * halfH, p.z + view.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 p = Object().Position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * Aspect();
  return {(world.x - p.x) / (2.0f * halfW) + 0.5f, (world.y - p.y) / (2.0f * halfH) + 0.5f, world.z - p.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 size = GetWorld().WindowSize();
  return ViewportToWorldPoint({size.x > 0 ? screen.x / size.x : 0, size.y > 0 ? screen.y / size.y : 0, screen.z});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec2 size = GetWorld().WindowSize();
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * size.x, v.y * size.y, v.z};
}

void Camera::Awake() {
  // The first camera to awake stays the main one; later ones do not replace it.
  if (!GetWorld().MainCamera()) GetWorld().SetMainCamera(this);
}

void Camera::OnDestroy() {
  if (GetWorld().MainCamera() == this) GetWorld().SetMainCamera(nullptr);
}

}  // namespace runtime
