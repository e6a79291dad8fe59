#include "util/BackgroundScaler.h"

#include <algorithm>

#include "runtime/Camera.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

namespace xol::core {

namespace {
runtime::Rect BoundsOf(const runtime::GameObject& object) {
  const auto c = object.WorldCorners();
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const runtime::Vec3& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}
}  // namespace

void BackgroundScaler::Awake() {
  if (!targetCamera) targetCamera = GetWorld().MainCamera();
  if (!_renderer) _renderer = Object().GetComponent<runtime::SpriteRenderer>();
}

void BackgroundScaler::Update() {
  if (!targetCamera || !_renderer || !Object().HasRect()) return;
  // Measured at unit scale, so the last frame's stretch does not feed into this one.
  Object().SetLocalScale({1, 1, 1});
  const runtime::Vec3 corner0 = targetCamera->ViewportToWorldPoint({0, 0, 0});
  const runtime::Vec3 corner1 = targetCamera->ViewportToWorldPoint({1, 1, 1});
  boundsToScale = BoundsOf(Object());
  if (boundsToScale.width <= 0 || boundsToScale.height <= 0) return;
  scaleX = (corner1.x - corner0.x) / boundsToScale.width;
  scaleY = (corner1.y - corner0.y) / boundsToScale.height;
  Object().SetLocalScale({scaleX, scaleY, 1});
}

}  // namespace xol::core
