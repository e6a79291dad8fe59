#include "util/BackgroundScaler.h"

#include <algorithm>
#include <cmath>

#include "runtime/Camera.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

namespace xol::core {

void BackgroundScaler::Awake() {
  if (!targetCamera) targetCamera = GetWorld().MainCamera();
  if (!_renderer) _renderer = Object().GetComponent<runtime::SpriteRenderer>();
}

void BackgroundScaler::Update() {
  if (!targetCamera || !_renderer || !Object().HasRect()) return;
  // The bounds at unit scale, so the last frame's stretch does not feed into this one. They are
  // worked out rather than measured by resetting the scale, so an unchanged view changes nothing.
  const runtime::Vec3 corner0 = targetCamera->ViewportToWorldPoint({0, 0, 0});
  const runtime::Vec3 corner1 = targetCamera->ViewportToWorldPoint({1, 1, 1});
  const runtime::GameObject* parent = Object().Parent();
  const runtime::Vec3 outer = parent ? parent->LossyScale() : runtime::Vec3{1, 1, 1};
  const runtime::Vec3 centre = Object().Position();
  const float w = Object().RectWidth() * std::fabs(outer.x), h = Object().RectHeight() * std::fabs(outer.y);
  boundsToScale = {centre.x - w * Object().Pivot().x, centre.y - h * Object().Pivot().y, w, h};
  if (boundsToScale.width <= 0 || boundsToScale.height <= 0) return;
  scaleX = (corner1.x - corner0.x) / boundsToScale.width;
  scaleY = (corner1.y - corner0.y) / boundsToScale.height;
  Object().SetLocalScale({scaleX, scaleY, 1});
  // The view may be centred elsewhere than the picture (a camera that follows a table moved up).
  const float offsetX = (0.5f - Object().Pivot().x) * boundsToScale.width * scaleX;
  const float offsetY = (0.5f - Object().Pivot().y) * boundsToScale.height * scaleY;
  const runtime::Vec3 middle{(corner0.x + corner1.x) / 2 - offsetX, (corner0.y + corner1.y) / 2 - offsetY, centre.z};
  Object().SetPosition(middle);
}

}  // namespace xol::core
